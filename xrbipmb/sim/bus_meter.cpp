/*
 * Adds up a transaction's messages and bytes over successive calls.
 */
#include "bus_meter.h"

#include <algorithm>

namespace xrbipmb {

void BusMeter::Exchange(size_t requestData, size_t responseData) {
    // Rounds up, with at least one pair: 30 bytes out and 50 back need max(1, 2, 3) = 3 pairs, so
    // 6 messages and 3 * 16 + 80 = 128 bytes unbridged.
    const size_t pairs = std::max<size_t>({1, (requestData + kRequestData - 1) / kRequestData,
                                           (responseData + kResponseData - 1) / kResponseData});
    const size_t carried = bridged_ ? 2 : 1;
    cost_.messages += 2 * pairs * carried;
    cost_.bytes +=
        (pairs * (kRequestFraming + kResponseFraming) + requestData + responseData) * carried;
    requestData_ += requestData;
    responseData_ += responseData;
}

void BusMeter::Unanswered(size_t requestData) {
    cost_.messages += 1;
    cost_.bytes += kRequestFraming + std::min(requestData, kRequestData);
    requestData_ += requestData;
}

}  // namespace xrbipmb
