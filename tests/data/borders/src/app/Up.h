#include "ui/CentreForm.h"
#include <QtWidgets>
