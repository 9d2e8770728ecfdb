// SPDX-License-Identifier: Apache-2.0
#include "platform/barcode/payment.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <vector>

namespace velmor::barcode {

namespace {

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Compact(std::string text) {  // IBANs and references are written in groups
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Characters, not bytes: the rules count characters.
size_t Length(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Mod 97 of the text with letters as 10..35, read as one number.
int Mod97(std::string_view text) {
  int rest = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      rest = (rest * 10 + (c - '0')) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      rest = (rest * 100 + (c - 'A' + 10)) % 97;
    } else {
      return -1;
    }
  }
  return rest;
}

bool Alnum(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
  });
}

bool Digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An amount of 0.01 to 999999999.99 with at most two decimals, written with
// two decimals.
bool Amount(std::string text, std::string* out) {
  if (text.empty()) return false;
  size_t dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string part = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (!Digits(whole) || (dot != std::string::npos && !Digits(part)) || part.size() > 2 ||
      whole.size() > 9)
    return false;
  while (part.size() < 2) part += '0';
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  if (whole == "0" && part == "00") return false;
  *out = whole + "." + part;
  return true;
}

// Swiss QR reference: 27 digits, the last a recursive mod 10 check digit.
bool IsQrReference(std::string_view reference) {
  static constexpr int kTable[] = {0, 9, 4, 6, 8, 2, 7, 1, 3, 5};
  if (reference.size() != 27 || !Digits(reference)) return false;
  int carry = 0;
  for (size_t i = 0; i + 1 < reference.size(); ++i) carry = kTable[(carry + reference[i] - '0') % 10];
  return (10 - carry) % 10 == reference.back() - '0';
}

// ISO 11649 creditor reference: "RF", two check digits, up to 21 characters.
bool IsCreditorReference(std::string_view reference) {
  if (reference.size() < 5 || reference.size() > 25 || reference.substr(0, 2) != "RF" ||
      !Alnum(reference))
    return false;
  std::string moved = std::string(reference.substr(4)) + std::string(reference.substr(0, 4));
  return Mod97(moved) == 1;
}

class Elements {
 public:
  bool Parse(std::string_view text, const std::set<std::string>& known, std::string* error) {
    if (!ParseElements(text, &values_, error)) return false;
    for (const auto& [key, value] : values_) {
      if (known.count(key) == 0) {
        *error = "unknown element \"" + key + "\"";
        return false;
      }
    }
    return true;
  }
  std::string Get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? "" : it->second;
  }
  // Checks a length in characters; returns false with the reason.
  bool Fits(const std::string& key, const char* label, size_t limit, bool required,
            std::string* error) const {
    std::string value = Get(key);
    if (required && value.empty()) {
      *error = std::string("the ") + label + " is missing";
      return false;
    }
    if (Length(value) > limit) {
      *error = std::string("the ") + label + " is longer than " + std::to_string(limit) +
               " characters";
      return false;
    }
    if (value.find('\n') != std::string::npos) {
      *error = std::string("the ") + label + " has a line break";
      return false;
    }
    return true;
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace

bool ParseElements(std::string_view text, std::map<std::string, std::string>* elements,
                   std::string* error) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) {
      *error = "\"" + line + "\" is not of the form Name=value";
      return false;
    }
    (*elements)[Lower(Trim(line.substr(0, equals)))] = Trim(line.substr(equals + 1));
  }
  return true;
}

bool IsValidIban(std::string_view iban) {
  if (iban.size() < 15 || iban.size() > 34 || !Alnum(iban)) return false;
  if (!std::isupper(static_cast<unsigned char>(iban[0])) ||
      !std::isupper(static_cast<unsigned char>(iban[1])) ||
      !std::isdigit(static_cast<unsigned char>(iban[2])) ||
      !std::isdigit(static_cast<unsigned char>(iban[3])))
    return false;
  std::string moved = std::string(iban.substr(4)) + std::string(iban.substr(0, 4));
  return Mod97(moved) == 1;
}

PaymentResult EpcPayload(std::string_view text) {
  PaymentResult result;
  Elements e;
  if (!e.Parse(text, {"bic", "name", "iban", "amount", "purpose", "reference", "text", "information"},
               &result.error))
    return result;
  std::string iban = Compact(e.Get("iban"));
  std::string bic = Compact(e.Get("bic"));
  if (!e.Fits("name", "name", 70, true, &result.error) ||
      !e.Fits("purpose", "purpose", 4, false, &result.error) ||
      !e.Fits("text", "text", 140, false, &result.error) ||
      !e.Fits("information", "information", 70, false, &result.error))
    return result;
  if (iban.empty()) {
    result.error = "the IBAN is missing";
    return result;
  }
  if (!IsValidIban(iban)) {
    result.error = "the IBAN \"" + e.Get("iban") + "\" is not valid";
    return result;
  }
  if (!bic.empty() && ((bic.size() != 8 && bic.size() != 11) || !Alnum(bic))) {
    result.error = "the BIC \"" + e.Get("bic") + "\" is not valid";
    return result;
  }
  std::string amount;
  std::string given = Compact(e.Get("amount"));
  if (given.rfind("EUR", 0) == 0) given = given.substr(3);
  if (!given.empty() && !Amount(given, &amount)) {
    result.error = "the amount \"" + e.Get("amount") + "\" is not 0.01 to 999999999.99 euros";
    return result;
  }
  std::string reference = Compact(e.Get("reference"));
  if (!reference.empty() && !e.Get("text").empty()) {
    result.error = "a structured reference and a text cannot both be given";
    return result;
  }
  if (reference.size() > 35) {
    result.error = "the reference is longer than 35 characters";
    return result;
  }
  std::vector<std::string> lines = {"BCD", "002", "1", "SCT", bic, e.Get("name"), iban,
                                    amount.empty() ? "" : "EUR" + amount, Compact(e.Get("purpose")),
                                    reference, e.Get("text"), e.Get("information")};
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result.payload += '\n';
    result.payload += lines[i];
  }
  if (result.payload.size() > 331) {
    result.error = "the payment data is longer than 331 bytes";
    result.payload.clear();
  }
  return result;
}

PaymentResult SwissQrPayload(std::string_view text) {
  PaymentResult result;
  Elements e;
  if (!e.Parse(text,
               {"iban", "name", "street", "buildingnumber", "postalcode", "town", "country",
                "amount", "currency", "debtorname", "debtorstreet", "debtorbuildingnumber",
                "debtorpostalcode", "debtortown", "debtorcountry", "referencetype", "reference",
                "message", "billinginformation"},
               &result.error))
    return result;
  std::string iban = Compact(e.Get("iban"));
  if (iban.empty()) {
    result.error = "the IBAN is missing";
    return result;
  }
  if (iban.size() != 21 || (iban.rfind("CH", 0) != 0 && iban.rfind("LI", 0) != 0) ||
      !IsValidIban(iban)) {
    result.error = "the IBAN \"" + e.Get("iban") + "\" is not a valid Swiss or Liechtenstein IBAN";
    return result;
  }
  struct Field {
    const char* key;
    const char* label;
    size_t limit;
    bool required;
  };
  static const Field kFields[] = {
      {"name", "name", 70, true},           {"street", "street", 70, false},
      {"buildingnumber", "building number", 16, false},
      {"postalcode", "postal code", 16, true}, {"town", "town", 35, true},
      {"debtorname", "debtor's name", 70, false}, {"debtorstreet", "debtor's street", 70, false},
      {"debtorbuildingnumber", "debtor's building number", 16, false},
      {"debtorpostalcode", "debtor's postal code", 16, false},
      {"debtortown", "debtor's town", 35, false}, {"message", "message", 140, false},
      {"billinginformation", "billing information", 140, false}};
  for (const Field& field : kFields) {
    if (!e.Fits(field.key, field.label, field.limit, field.required, &result.error)) return result;
  }
  auto country = [&](const char* key, bool required) {
    std::string value = Compact(e.Get(key));
    if (value.empty() && !required) return true;
    return value.size() == 2 && std::isupper(static_cast<unsigned char>(value[0])) &&
           std::isupper(static_cast<unsigned char>(value[1]));
  };
  if (!country("country", true)) {
    result.error = "the country must be a two-letter code";
    return result;
  }
  std::string amount;
  if (!e.Get("amount").empty() && !Amount(Compact(e.Get("amount")), &amount)) {
    result.error = "the amount \"" + e.Get("amount") + "\" is not 0.01 to 999999999.99";
    return result;
  }
  std::string currency = e.Get("currency").empty() ? "CHF" : Compact(e.Get("currency"));
  if (currency != "CHF" && currency != "EUR") {
    result.error = "the currency must be CHF or EUR";
    return result;
  }
  bool debtor = !e.Get("debtorname").empty();
  if (debtor && (e.Get("debtorpostalcode").empty() || e.Get("debtortown").empty() ||
                 !country("debtorcountry", true))) {
    result.error = "the debtor needs a postal code, a town and a two-letter country";
    return result;
  }
  // QR-IBANs (institution 30000 to 31999) go with a QR reference only.
  std::string iid = iban.substr(4, 5);
  int institution = Digits(iid) ? std::stoi(iid) : 0;
  bool qrIban = institution >= 30000 && institution <= 31999;
  std::string reference = Compact(e.Get("reference"));
  std::string type = Compact(e.Get("referencetype"));
  if (type.empty()) type = qrIban ? "QRR" : reference.empty() ? "NON" : "SCOR";
  if (type == "QRR") {
    if (!qrIban) {
      result.error = "a QR reference needs a QR-IBAN";
      return result;
    }
    if (!IsQrReference(reference)) {
      result.error = "the QR reference \"" + e.Get("reference") + "\" is not valid";
      return result;
    }
  } else if (qrIban) {
    result.error = "a QR-IBAN needs a QR reference";
    return result;
  } else if (type == "SCOR") {
    if (!IsCreditorReference(reference)) {
      result.error = "the creditor reference \"" + e.Get("reference") + "\" is not valid";
      return result;
    }
  } else if (type == "NON") {
    if (!reference.empty()) {
      result.error = "a reference needs the reference type QRR or SCOR";
      return result;
    }
  } else {
    result.error = "the reference type must be QRR, SCOR or NON";
    return result;
  }
  std::vector<std::string> lines = {
      "SPC", "0200", "1", iban, "S", e.Get("name"), e.Get("street"), e.Get("buildingnumber"),
      e.Get("postalcode"), e.Get("town"), Compact(e.Get("country")), "", "", "", "", "", "", "",
      amount, currency, debtor ? "S" : "", e.Get("debtorname"), e.Get("debtorstreet"),
      e.Get("debtorbuildingnumber"), e.Get("debtorpostalcode"), e.Get("debtortown"),
      Compact(e.Get("debtorcountry")), type, reference, e.Get("message"), "EPD"};
  if (!e.Get("billinginformation").empty()) lines.push_back(e.Get("billinginformation"));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result.payload += '\n';
    result.payload += lines[i];
  }
  if (Length(result.payload) > 997) {
    result.error = "the payment data is longer than 997 characters";
    result.payload.clear();
  }
  return result;
}

}  // namespace velmor::barcode
