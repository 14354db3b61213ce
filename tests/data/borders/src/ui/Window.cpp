#include "app/clsMain.h"
#include "ui/Prompt.h"
#include <QWidget>
#include "core/TextCodec.h"
