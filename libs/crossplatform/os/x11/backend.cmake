# The X11 backend: built when Xlib and the shared-memory extension are there; used when a
# display opens.
find_package(X11 QUIET)
if(X11_FOUND AND X11_Xext_FOUND)
    set(BACKEND_AVAILABLE ON)
endif()
set(BACKEND_PRIORITY 10)
set(BACKEND_OPENER cposOpenX11Backend)
set(BACKEND_SOURCES
    CPX11Backend.cpp
    CPX11Display.cpp
    CPX11Window.cpp
    CPX11Input.cpp
    CPX11Paint.cpp
    CPX11Cursor.cpp
    CPX11Clipboard.cpp
    CPX11Dialogs.cpp)
set(BACKEND_LIBS X11::X11 X11::Xext)
