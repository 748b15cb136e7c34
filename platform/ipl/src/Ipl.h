// Easelwin's image-processing library: image headers over our own pixel
// memory and the operations the editor runs on them. One header and one
// source per group of operations; this header includes them all.
#pragma once

#include "IplArith.h"
#include "IplColorTwist.h"
#include "IplComposite.h"
#include "IplConvolve.h"
#include "IplCore.h"
#include "IplFilter.h"
#include "IplGeometry.h"
#include "IplHisto.h"
