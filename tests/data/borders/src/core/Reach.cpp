#include "core/Fine.h"
#include "submit/RunResults.h"
#include "../submit/SubmitData.h"
#include <QFileDialog>
