# Run by `cmake --install` (and cpack): registers the installed user guides with doc-base. The entries
# name the guides by their installed paths, which are known only now: cpack installs below /usr,
# `cmake --install` below its prefix. Set by the caller: QUILLBOX_SOURCE_DIR, QUILLBOX_BINARY_DIR,
# QUILLBOX_DOC_DIR (relative to the prefix).
set(guides
  "help|Help.pdf|Quillbox user guide|How to keep numbered sets of text snippets and hand them to \
the clipboard or straight into another program's editor."
  "hilfe|Hilfe.pdf|Quillbox Benutzerhandbuch|Wie man nummerierte Textbausteine verwaltet und sie in \
die Zwischenablage oder direkt in den Editor einer anderen Anwendung bringt.")
foreach(guide IN LISTS guides)
  string(REPLACE "|" ";" guide "${guide}")
  list(GET guide 0 QUILLBOX_GUIDE_ID)
  list(GET guide 1 file)
  list(GET guide 2 QUILLBOX_GUIDE_TITLE)
  list(GET guide 3 QUILLBOX_GUIDE_ABSTRACT)
  set(QUILLBOX_GUIDE_PATH "${CMAKE_INSTALL_PREFIX}/${QUILLBOX_DOC_DIR}/${file}")
  set(entry "${QUILLBOX_BINARY_DIR}/doc-base/quillbox.quillbox-${QUILLBOX_GUIDE_ID}")
  configure_file("${QUILLBOX_SOURCE_DIR}/packaging/doc-base.in" "${entry}" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc-base" TYPE FILE FILES "${entry}")
endforeach()
