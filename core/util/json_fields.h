// A record's fields declared once, as a table of (key, member, presence),
// and both read and written from that one table: reading goes through
// RecordReader (so the error texts and the presence rules are its own),
// writing through ObjectStream, members in table order.
//
//   constexpr auto kPointFields = json::field_table(
//       "Point", json::member("x", &Point::x, json::kRequired),
//       json::member("label", &Point::label));  // missing: keeps the default
//
//   ReadResult read_json(const Value& v, Point& p) { return kPointFields.read(v, p); }
//   void write_json(Stream& out, const Point& p) { kPointFields.write(out, p); }
#pragma once

#include <string_view>
#include <tuple>

#include "core/util/json_read.h"
#include "core/util/json_stream.h"

namespace curtain_core::util::json {

template <class Record, class T>
struct FieldEntry {
  std::string_view key;
  T Record::*pointer;
  Presence presence = kDefault;
};

template <class Record, class T>
constexpr FieldEntry<Record, T> member(std::string_view key, T Record::*pointer,
                                      Presence presence = kDefault) {
  return {key, pointer, presence};
}

template <class Record, class... Ts>
struct FieldTable {
  std::string_view record_name;
  std::tuple<FieldEntry<Record, Ts>...> members;

  ReadResult read(const Value& v, Record& out) const {
    RecordReader reader(record_name);
    std::apply([&](const auto&... m) { (reader.field(m.key, out.*(m.pointer), m.presence), ...); },
               members);
    return reader.read(v);
  }

  void write(Stream& out, const Record& record) const {
    ObjectStream object(out);
    std::apply([&](const auto&... m) { (object.field(m.key, record.*(m.pointer)), ...); }, members);
  }
};

template <class Record, class... Ts>
constexpr FieldTable<Record, Ts...> field_table(std::string_view record_name,
                                                FieldEntry<Record, Ts>... members) {
  return {record_name, {members...}};
}

}  // namespace curtain_core::util::json
