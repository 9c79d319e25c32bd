# Widget tests that need a real X display: the tests of kt_ui_tests whose suite ends in
# "UnderX11" run inside xvfb-run with the xcb platform, where xdotool moves and presses the
# pointer through the X server. The offscreen runs of kt_ui_tests leave them out.
# `ctest -L xvfb` runs only these.
find_program(KT_XVFB_RUN xvfb-run)
find_program(KT_XDOTOOL xdotool)
if(TARGET kt_ui_tests AND KT_XVFB_RUN AND KT_XDOTOOL)
  add_test(NAME xvfb.kt_ui_tests
    COMMAND ${KT_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
      ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb $<TARGET_FILE:kt_ui_tests> --gtest_filter=*UnderX11.*)
  set_tests_properties(xvfb.kt_ui_tests PROPERTIES LABELS xvfb TIMEOUT 180)
endif()
