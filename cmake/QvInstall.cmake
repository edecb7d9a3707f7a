# What `cmake --install` puts where, and the Debian package CPack makes of it. The programs find
# everything relative to their own folder (hostapi/core/InstallPaths.h uses the same folders):
#   bin/                    qvhost, qvlist, qvload
#   lib/qvworkprogress/     the module and the host's libraries (the programs' install RPATH)
#   share/qvworkprogress/   the catalogue and other read-only data (translations/ when there are)
# plus what the desktop expects: menu entries, icons, man pages, the copyright and changelog.

set(qv_libdir lib/qvworkprogress)
set(qv_datadir share/qvworkprogress)
set(qv_package qvworkprogress)
set(qv_packaging ${CMAKE_SOURCE_DIR}/packaging)

set(qv_programs qvhost qvlist qvload)
set(qv_libraries qvcore keloLib qvLib qvWorkProgress qvCommon qvSkin qvLiquidate)
set_target_properties(${qv_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${qv_libdir}")
set_target_properties(${qv_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${qv_programs} RUNTIME DESTINATION bin)
# Private libraries: no headers, no link names for others to build against.
install(TARGETS ${qv_libraries} LIBRARY DESTINATION ${qv_libdir} NAMELINK_SKIP
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_SOURCE_DIR}/host/service/catalogue.xml DESTINATION ${qv_datadir})

install(FILES ${qv_packaging}/qvhost.desktop ${qv_packaging}/qvlist.desktop
        DESTINATION share/applications)
install(FILES ${qv_packaging}/qvhost.svg ${qv_packaging}/qvlist.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${qv_packaging}/copyright DESTINATION share/doc/${qv_package})

# The changelog's newest entry names the version being packaged.
file(STRINGS ${qv_packaging}/changelog qv_changelog_top LIMIT_COUNT 1)
if(NOT qv_changelog_top MATCHES "^${qv_package} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not start with version ${PROJECT_VERSION}")
endif()

find_program(QV_GZIP gzip REQUIRED)
set(qv_docs ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
    OUTPUT ${qv_docs}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qv_docs}
    COMMAND ${CMAKE_COMMAND} -E copy ${qv_packaging}/changelog ${qv_docs}/changelog
    COMMAND ${QV_GZIP} -9nf ${qv_docs}/changelog
    DEPENDS ${qv_packaging}/changelog
    COMMENT "Compressing the changelog")
set(qv_generated ${qv_docs}/changelog.gz)
install(FILES ${qv_docs}/changelog.gz DESTINATION share/doc/${qv_package})

# Man pages from the programs' own --help. The sanitizer builds make none: their programs are not
# installed and may report on exit.
if(NOT QV_SANITIZE AND NOT QV_SANITIZE_THREAD)
    set(qv_summary_qvhost "做账进度看板的演示主程序：加载模块并显示各账套的做账进度")
    set(qv_summary_qvlist "账套列表示例：账套的新增、修改、删除与复核")
    set(qv_summary_qvload "负载程序：在 PostgreSQL 数据库上模拟多个桌面并报告延迟")
    foreach(program ${qv_programs})
        set(ini OFF)
        if(program STREQUAL "qvhost" OR program STREQUAL "qvlist")
            set(ini ON)
        endif()
        set(page ${qv_docs}/${program}.1.gz)
        add_custom_command(
            OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                    "-DSUMMARY=${qv_summary_${program}}" -DVERSION=${PROJECT_VERSION}
                    -DOUTPUT=${page} -DGZIP=${QV_GZIP} -DINI=${ini}
                    -P ${CMAKE_SOURCE_DIR}/cmake/QvManPage.cmake
            DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/QvManPage.cmake
            COMMENT "Writing the man page of ${program}")
        list(APPEND qv_generated ${page})
        install(FILES ${page} DESTINATION share/man/man1)
    endforeach()
endif()
add_custom_target(qv_package_docs ALL DEPENDS ${qv_generated})

# The Debian package: cpack -G DEB in the build folder (scripts/package).
set(QV_PACKAGE_MAINTAINER "qvWorkProgress developers <qvworkprogress@example.org>" CACHE STRING
    "Maintainer of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${qv_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QV_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bookkeeping progress dashboard for fund-accounting desktops")
# CPack puts the summary first and formats the lines below it; an empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The dashboard shows the bookkeeping progress of the account sets for the
business date: a stage bar chart, the account sets that reported exceptions
and the finished and unfinished account sets per person in charge.

This package holds the demo host qvhost with the plug-in module and the
host's libraries, the account-set list qvlist and the load program qvload.
They work on an SQLite file or a shared PostgreSQL database.")
# The libraries' own needs come from dpkg-shlibdeps; the Qt plug-ins the programs load at run time
# are not linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, fonts-wqy-microhei")
include(CPack)
