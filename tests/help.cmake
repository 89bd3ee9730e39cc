quill_test(test_help_files SOURCES test_help_files.cpp fixtures/help/help.qrc)
if(TARGET test_help_files)
  set_target_properties(test_help_files PROPERTIES AUTORCC ON)
endif()

# The guides themselves, as a reader gets them (needs poppler-utils).
add_test(NAME help_pdfs COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_help_pdfs.sh ${QUILLBOX_HELP_DIR})
set_tests_properties(help_pdfs PROPERTIES LABELS unit)

# What the guides, the README and the manual page say, held against the program.
quill_test(test_user_docs SOURCES test_user_docs.cpp)
target_compile_definitions(test_user_docs PRIVATE QUILLBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
