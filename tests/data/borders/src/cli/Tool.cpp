#include "app/clsMain.h"
#include "prefs/Preferences.h"
#include <QApplication>
