# The publisher's dashboard, included by the server's list: its handlers join the server's
# library, and the page's files in assets/ are built into it (DashboardAssetFiles.cpp,
# regenerated when a file changes), so the binary serves the page with nothing else to install.
file(GLOB dashboard_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(GLOB dashboard_assets CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}/assets
     ${CMAKE_CURRENT_LIST_DIR}/assets/*)
list(SORT dashboard_assets)
list(TRANSFORM dashboard_assets PREPEND ${CMAKE_CURRENT_LIST_DIR}/assets/ OUTPUT_VARIABLE
     dashboard_asset_paths)
set(dashboard_embedded ${CMAKE_CURRENT_BINARY_DIR}/dashboard/DashboardAssetFiles.cpp)
add_custom_command(
    OUTPUT ${dashboard_embedded}
    COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_CURRENT_LIST_DIR}/assets
            "-DFILES=${dashboard_assets}" -DOUTPUT=${dashboard_embedded}
            -P ${CMAKE_CURRENT_LIST_DIR}/EmbedAssets.cmake
    DEPENDS ${dashboard_asset_paths} ${CMAKE_CURRENT_LIST_DIR}/EmbedAssets.cmake
    COMMENT "Building the dashboard's files into the server"
    VERBATIM)
target_sources(report_server_lib PRIVATE ${dashboard_srcs} ${dashboard_embedded})
