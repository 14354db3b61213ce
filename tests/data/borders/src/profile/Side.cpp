#include "catalogue/EngineRecord.h"
#  include <QtWidgets/QLabel>
