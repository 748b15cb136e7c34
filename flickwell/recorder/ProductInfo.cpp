/*
 * Holds the single shared set of product texts, built on first use.
 */
#include "ProductInfo.h"

namespace flickwell {

const CProductInfo& ProductInfo()
{
    static const CProductInfo info;
    return info;
}

} // namespace flickwell
