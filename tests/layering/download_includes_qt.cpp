// Must not compile: only ui and app know Qt.
#include <QWidget>
