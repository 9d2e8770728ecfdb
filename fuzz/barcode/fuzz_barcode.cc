// SPDX-License-Identifier: Apache-2.0
// Any value, any symbology and options: encoding gives a symbol or a reason,
// never both and never a crash, and a symbol lies within its own box. The
// payment rules take any text the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/barcode/barcode.h"
#include "platform/barcode/payment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using namespace velmor::barcode;
  Options options;
  options.symbology = static_cast<Symbology>(kFirstSymbology + data[0] % kLastSymbology);
  options.errorCorrection = static_cast<ErrorCorrection>(1 + (data[1] & 3));
  options.showText = (data[1] & 4) != 0;
  options.quietZone = (data[1] & 8) != 0;
  options.checkDigit = (data[1] & 16) != 0;
  options.rotation = ((data[1] >> 5) & 3) * 90;
  const std::string_view value(reinterpret_cast<const char*>(data + 2), size - 2);
  Encoded encoded = Encode(options, value);
  if (encoded.symbol.has_value() == !encoded.error.empty()) std::abort();
  if (encoded.symbol) {
    const Symbol& symbol = *encoded.symbol;
    if (!(symbol.width > 0) || !(symbol.height > 0)) std::abort();
    for (const QRectF& bar : symbol.bars) {
      if (bar.left() < -1e-3 || bar.top() < -1e-3 || bar.right() > symbol.width + 1e-3 ||
          bar.bottom() > symbol.height + 1e-3)
        std::abort();
    }
  }
  PaymentResult epc = EpcPayload(value);
  PaymentResult swiss = SwissQrPayload(value);
  if (epc.payload.empty() == epc.error.empty() || swiss.payload.empty() == swiss.error.empty()) {
    std::abort();
  }
  return 0;
}
