# What an artist gets on Windows: a folder to copy into the host's plug-ins
# folder, holding the plug-in file and a note on adding it to the host, and
# a ZIP of that folder (cpack --preset windows).
set(KESTREL_PLUGIN_FOLDER KestrelKSHExporter)

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS kestrel_exporter
        LIBRARY DESTINATION ${KESTREL_PLUGIN_FOLDER} COMPONENT plugin
        RUNTIME DESTINATION ${KESTREL_PLUGIN_FOLDER} COMPONENT plugin)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION ${KESTREL_PLUGIN_FOLDER}
        COMPONENT plugin)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME KestrelKSHExporter)
set(CPACK_PACKAGE_VENDOR Kestrel)
set(CPACK_PACKAGE_FILE_NAME KestrelKSHExporter-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
# The plug-in folder alone, whatever else the build installs.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};plugin;/")
include(CPack)
