# Build steps of the CP-SAT engine beyond its plain sources (included after kt_core exists):
#  - the model classes generated from cp_model.proto into the build tree, as the static library
#    kt_cpsat_proto that kt_core and the solver shim both link;
#  - the licence texts of the shim's components, compiled into kt_core as Qt resources, so the
#    notices never depend on where the program was installed.
set(KT_CPSAT_PROTO_SOURCE ${CMAKE_CURRENT_LIST_DIR}/cp_model.proto)
set(KT_CPSAT_PROTO_OUT ${CMAKE_BINARY_DIR}/generated_proto)
set(KT_CPSAT_PROTO_GEN ${KT_CPSAT_PROTO_OUT}/kt01/solver_cpsat/proto)
add_custom_command(
  OUTPUT ${KT_CPSAT_PROTO_GEN}/cp_model.pb.h ${KT_CPSAT_PROTO_GEN}/cp_model.pb.cc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KT_CPSAT_PROTO_OUT}
  COMMAND protobuf::protoc --cpp_out=${KT_CPSAT_PROTO_OUT} -I ${PROJECT_SOURCE_DIR}/src ${KT_CPSAT_PROTO_SOURCE}
  DEPENDS ${KT_CPSAT_PROTO_SOURCE} protobuf::protoc
  COMMENT "Generating the CP-SAT model classes"
  VERBATIM)
add_library(kt_cpsat_proto STATIC ${KT_CPSAT_PROTO_GEN}/cp_model.pb.cc ${KT_CPSAT_PROTO_GEN}/cp_model.pb.h)
target_include_directories(kt_cpsat_proto SYSTEM PUBLIC ${KT_CPSAT_PROTO_OUT})
target_link_libraries(kt_cpsat_proto PUBLIC protobuf::libprotobuf)
set_target_properties(kt_cpsat_proto PROPERTIES AUTOMOC OFF AUTORCC OFF POSITION_INDEPENDENT_CODE ON)
target_link_libraries(kt_core PUBLIC kt_cpsat_proto)

qt_add_resources(kt_core kt_oss_licenses
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}
  FILES ${PROJECT_SOURCE_DIR}/assets/oss_licenses/cadical.txt ${PROJECT_SOURCE_DIR}/assets/oss_licenses/protobuf.txt)
