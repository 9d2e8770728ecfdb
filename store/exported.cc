// SPDX-License-Identifier: Apache-2.0
// The host's view of the exported tables, forwarding to the library's own
// table objects in the library context.
#include "velmor/tables.h"

#include "platform/table/record.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor {

// The host's key numbers are handed to the library's tables unchanged, so both sides must agree on
// them. Renumbering a key on one side alone stops the build here.
static_assert(R_TypesTable::TypeNumberKey == store::LTypes::TypeNumberKey &&
              R_TypesTable::TypeNameKey == store::LTypes::TypeNameKey);
static_assert(R_DesignTable::DesignNumberKey == store::Layouts::DesignNumberKey &&
              R_DesignTable::TypeKey == store::Layouts::TypeKey);

namespace {

// The store:: qualifier matters: the plain names R_Types and R_Design in this namespace are the
// host's own objects, defined at the end.
table::Table& TableOf(bool types) {
  if (types) return store::R_Types();
  return store::R_Design();
}

// Translates the library's field types into the host's enum one by one, so the two enums need not
// share values. Offsets and sizes pass through unchanged and refer to the record buffer.
std::vector<SharedField> Describe(const table::TableDef& def) {
  std::vector<SharedField> fields;
  for (const table::FieldDef& field : def.fields) {
    SharedField::Type type = SharedField::Type::kString;
    switch (field.type) {
      case table::FieldType::kLong: type = SharedField::Type::kLong; break;
      case table::FieldType::kShort: type = SharedField::Type::kShort; break;
      case table::FieldType::kByte: type = SharedField::Type::kByte; break;
      case table::FieldType::kString: type = SharedField::Type::kString; break;
    }
    fields.push_back({field.name, type, field.offset, field.size});
  }
  return fields;
}

}  // namespace

const std::vector<SharedField>& SharedTable::Fields() const {
  // Both lists are built on the first call, whichever table asks, and live until the program ends,
  // so the returned reference stays valid.
  static const std::vector<SharedField> types = Describe(store::LTypes::Def());
  static const std::vector<SharedField> designs = Describe(store::Layouts::Def());
  return which_ == Which::kTypes ? types : designs;
}

// The n bytes from at must lie within the record; a field's offset and size from Fields() give
// such a pair.
std::string SharedRecord::Text(size_t at, size_t n) const { return table::ReadString(p_ + at, n); }

void SharedRecord::SetText(size_t at, size_t n, std::string_view text) const {
  table::WriteString(p_ + at, n, text);
}

// Looks the table up again at each use, so the forwarding methods hold no table pointer of their
// own.
#define VELMOR_TABLE() TableOf(which_ == Which::kTypes)

int& SharedTable::Used() {
  return which_ == Which::kTypes ? store::R_Types().Used : store::R_Design().Used;
}
int SharedTable::Acquire() {
  // The host's tables lead to printing; a missing store is an error there.
  if (support::Acquire(VELMOR_TABLE(), Used(), support::Missing::kRefuse)) return table::kNoError;
  return VELMOR_TABLE().ErrorCode();
}
void SharedTable::Release() { support::Release(VELMOR_TABLE(), Used()); }
void SharedTable::Clear() { VELMOR_TABLE().Clear(); }
int SharedTable::SetKey(int key) { return VELMOR_TABLE().SetKey(key); }
int SharedTable::SetKeyAt(int key) { return VELMOR_TABLE().SetKeyAt(key); }
int SharedTable::Next() { return VELMOR_TABLE().Next(); }
int SharedTable::Previous() { return VELMOR_TABLE().Previous(); }
int SharedTable::Get(int key) { return VELMOR_TABLE().Get(key); }
int SharedTable::Add() { return VELMOR_TABLE().Add(); }
int SharedTable::Put() { return VELMOR_TABLE().Put(); }
int SharedTable::Delete() { return VELMOR_TABLE().Delete(); }
int SharedTable::Hold() { return VELMOR_TABLE().Hold(); }
int SharedTable::ReleaseHold() { return VELMOR_TABLE().Release(); }
int SharedTable::ErrorCode() const { return VELMOR_TABLE().ErrorCode(); }
std::string SharedTable::ErrorText() const { return VELMOR_TABLE().ErrorText(); }
uint8_t* SharedTable::Buffer() { return VELMOR_TABLE().Buffer(); }

#undef VELMOR_TABLE

R_TypesTable& R_Types() {
  static R_TypesTable table;
  return table;
}

R_DesignTable& R_Design() {
  static R_DesignTable table;
  return table;
}

}  // namespace velmor
