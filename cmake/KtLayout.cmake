# Which source directories (relative to src/) belong to which library. Tests mirror the same
# directories below tests/, so a new file only needs to sit in the right folder. A new folder is
# added here when its first file is written.
set(KT_CORE_DIRS
  kt01/utils kt01/interfaces kt01/events kt01/messaging kt01/exceptions
  kt01/time kt01/objects kt01/environment kt01/workspace
  kt01/validation kt01/solver_v2 kt01/solver_cpsat
  kt01/services/storage kt01/services/history kt01/services/localization
  kt01/services/copy kt01/fix_sessions generated)
set(KT_IO_DIRS kt01/import_export kt01/export)
set(KT_ONLINE_DIRS kt01/services/auth kt01/services/error kt01/services/update kt01/services/online)
set(KT_UI_DIRS kt01/ui)
