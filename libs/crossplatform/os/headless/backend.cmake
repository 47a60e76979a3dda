# The in-memory backend: always built, always opens; the last choice.
set(BACKEND_AVAILABLE ON)
set(BACKEND_PRIORITY 90)
set(BACKEND_OPENER cposOpenHeadlessBackend)
set(BACKEND_SOURCES
    CPHeadlessBackend.cpp
    CPHeadlessWindow.cpp
    CPHeadlessPaint.cpp
    CPHeadlessCursor.cpp
    CPHeadlessClipboard.cpp
    CPHeadlessDialogs.cpp)
set(BACKEND_LIBS "")
