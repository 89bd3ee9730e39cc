quill_test(test_help_files SOURCES test_help_files.cpp fixtures/help/help.qrc)
set_target_properties(test_help_files PROPERTIES AUTORCC ON)
