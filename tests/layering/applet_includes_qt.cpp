// Must not compile: the presenter is toolkit-free, so that a Win32 view can be built on it.
#include <QWidget>
