# Which source directories (relative to src/) belong to which library. Tests mirror the same
# directories below tests/, so a new file only needs to sit in the right folder.
set(KT_CORE_DIRS
  kt01/utils kt01/interfaces kt01/events kt01/messaging kt01/exceptions kt01/statistics
  kt01/time kt01/objects kt01/environment kt01/workspace kt01/persistence kt01/config
  kt01/validation kt01/feedback kt01/solver_v2 kt01/solver_cpsat
  kt01/services/storage kt01/services/history kt01/services/localization
  kt01/services/solver kt01/services/model kt01/services/copy kt01/fix_sessions generated utils)
set(KT_IO_DIRS kt01/import_export kt01/export kt01/services/export)
set(KT_ONLINE_DIRS kt01/services/auth kt01/services/error kt01/services/update kt01/services/online)
set(KT_UI_DIRS kt01/ui kt01/xml)
