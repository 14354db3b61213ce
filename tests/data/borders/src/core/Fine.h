#pragma once

#include "core/Inet.h"
#include <QString>
#include <QAction>
