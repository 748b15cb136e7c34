// Windows icon (ICO) and cursor (CUR) files, the icon side of the BMP unit:
// one picture of the file's directory decoded with its transparency mask
// showing a background colour; cursors also give their hot spot.
#pragma once

#include "Imageio.h"

namespace imageio {

bool ICOTryStream(TStream& stream);
bool CURTryStream(TStream& stream);
// Read picture ICO_ImageIndex / CUR_ImageIndex of the file at the stream
// position. An index outside the directory changes nothing. Return 0.
int ICOReadStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress);
int CURReadStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress);

} // namespace imageio
