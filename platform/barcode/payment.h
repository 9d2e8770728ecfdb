// SPDX-License-Identifier: Apache-2.0
// Payment codes built from named elements: the EPC QR code of a SEPA credit
// transfer (version 002) and the Swiss QR-bill code (version 0200).
//
// The input is one element a line, "Name=value" (names without regard to
// case, blank lines ignored); the result is the payload by the code's
// published rules, or the reason it cannot be built (a missing or unknown
// element, an IBAN whose check digits are wrong, an amount out of range, a
// reference that does not fit its type, a text too long). Pure functions.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace velmor::barcode {

struct PaymentResult {
  std::string payload;
  std::string error;  // "" when built
};

// Elements: Name, IBAN (required); BIC, Amount ("12.50" or "EUR12.50"),
// Purpose, Reference (structured), Text (unstructured), Information.
PaymentResult EpcPayload(std::string_view elements);

// Elements: IBAN, Name, PostalCode, Town, Country (required); Street,
// BuildingNumber, Amount, Currency (CHF or EUR, default CHF), DebtorName,
// DebtorStreet, DebtorBuildingNumber, DebtorPostalCode, DebtorTown,
// DebtorCountry, ReferenceType (QRR, SCOR or NON; default from the IBAN and
// the reference), Reference, Message, BillingInformation.
PaymentResult SwissQrPayload(std::string_view elements);

// Parses "Name=value" lines; keys lower-cased. Returns false with the
// offending line in error.
bool ParseElements(std::string_view text, std::map<std::string, std::string>* elements,
                   std::string* error);

// ISO 13616 check digits (mod 97).
bool IsValidIban(std::string_view iban);

}  // namespace velmor::barcode
