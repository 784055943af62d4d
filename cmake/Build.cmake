# How the build compiles: warnings, warnings as errors, the sanitizers and precompiled headers.

# The test command turns warnings into errors; a user's build (tools/run) stays tolerant, so a
# newer compiler's new warning does not stop a shop from building the programs.
option(OPTICAL_WERROR "Treat compiler warnings as errors" OFF)
# AddressSanitizer and UndefinedBehaviorSanitizer, for a Debug build of the tests.
option(OPTICAL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(OPTICAL_PCH "Precompile the Qt, standard and test-framework headers" ON)

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(OPTICAL_WERROR)
    add_compile_options(-Werror)
endif()
if(OPTICAL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # What the tests and the processes they start run under (read by the sanitizer runtimes).
    set(OPTICAL_SANITIZER_ENV
        "ASAN_OPTIONS=detect_leaks=1"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    set(OPTICAL_TEST_TIMEOUT 900)
else()
    set(OPTICAL_SANITIZER_ENV "")
    set(OPTICAL_TEST_TIMEOUT 300)
endif()

# Nearly all of a window or test unit's preprocessed text is Qt's and the standard library's
# headers. Project headers stay out, so a unit still compiles on its own includes alone.
set(OPTICAL_PCH_WINDOWS
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout>
    <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QPointer> <QPushButton> <QSqlQuery>
    <QTableView> <QTreeWidget> <QVBoxLayout> <QVariant> <QWidget> <algorithm> <functional>
    <memory> <vector>)
set(OPTICAL_PCH_TESTS ${OPTICAL_PCH_WINDOWS} <QFile> <QTemporaryDir> <QTest> <gtest/gtest.h>)

# optical_precompile(TARGET GROUP HEADERS...): the headers precompiled once for the first target
# of the group and used by every later one (their flags differ only in macros the headers never
# read, which the compiler checks: a header it cannot use is a warning, so an error here).
function(optical_precompile target group)
    if(NOT OPTICAL_PCH)
        return()
    endif()
    get_property(owner GLOBAL PROPERTY OPTICAL_PCH_OWNER_${group})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
        set_property(GLOBAL PROPERTY OPTICAL_PCH_OWNER_${group} ${target})
    endif()
endfunction()
