# Precompiled headers: the standard, Qt, JSON and GoogleTest headers that most sources include, parsed
# once per target instead of once per source (parsing them is most of a widget source's compile time).
# Only headers from outside the project, and no platform headers (<sys/...> stays in core/platform).
# A source that forgets one of these includes still compiles here: the build with
# -DBYTEMERE_PCH=OFF (the sanitizer builds of scripts/test) notices it for the core and the models.
set(bytemere_pch_std <algorithm> <array> <cstdint> <functional> <memory> <optional> <string> <string_view>
    <utility> <vector>)
set(bytemere_pch_qt_widgets <QApplication> <QHBoxLayout> <QLabel> <QPainter> <QPushButton> <QString>
    <QTimer> <QVBoxLayout> <QWidget>)

target_precompile_headers(bytemere_core PRIVATE ${bytemere_pch_std} <nlohmann/json.hpp>)
if(TARGET bytemere_appmodel)
  target_precompile_headers(bytemere_appmodel PRIVATE ${bytemere_pch_std} <nlohmann/json.hpp> <QObject> <QString>)
endif()
if(TARGET bytemere_app)
  target_precompile_headers(bytemere_app PRIVATE ${bytemere_pch_std} ${bytemere_pch_qt_widgets})
endif()

# Test programs of several sources (a header precompiled for one source would not pay for itself).
get_property(test_targets DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
foreach(target ${test_targets})
  get_target_property(sources ${target} SOURCES)
  list(LENGTH sources count)
  if(count LESS 4)
    continue()
  endif()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  set(headers ${bytemere_pch_std} <gtest/gtest.h>)
  if(bytemere_app IN_LIST libraries)
    list(APPEND headers ${bytemere_pch_qt_widgets} <QTest>)
  elseif(bytemere_appmodel IN_LIST libraries)
    list(APPEND headers <QObject> <QString> <QTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endforeach()
