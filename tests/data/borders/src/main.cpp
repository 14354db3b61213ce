#include "ui/frmMain.h"
#include "core/Inet.h"
#include <QApplication>
