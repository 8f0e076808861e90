// One field list per record: each record's keys, members and optional-ness
// are named once in a table (fields_of), which both the writer (write_fields)
// and the reader (read_fields) walk, so that a key cannot be written under
// one spelling and read under another. Internal to the simulation library.
//
// Kinds by member type: int64_t (a whole number; whole-valued reals are
// accepted), double (a finite number), std::string, bool, a list of texts,
// a map of texts to whole numbers, StateJson (a list), a nested record (by
// its own table), a list of nested records, a map of texts to nested records; std::optional<T> of any of these
// is left out of the JSON while empty. A `prefixed` field spreads a map over
// the keys that start with its prefix.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "sim/records.h"

namespace qv::sim::fields {

template <class R, class T>
struct Field {
    std::string_view key;
    T R::*member;
};

template <class R>
struct Prefixed {
    std::string_view prefix;
    std::map<std::string, int64_t> R::*member;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
    return {key, member};
}
template <class R>
constexpr Prefixed<R> prefixed(std::string_view prefix, std::map<std::string, int64_t> R::*member) {
    return {prefix, member};
}

// Walks a table: f(field) for each, in table order.
template <class Table, class F>
void each(const Table& table, F f) {
    std::apply([&](const auto&... one) { (f(one), ...); }, table);
}

// True when no two fields of a table write the same key; a prefixed field
// owns every key that starts with its prefix. The writer relies on it (each
// key is put once), so every table is checked at compile time.
template <class R, class T>
constexpr std::pair<std::string_view, bool> key_of(const Field<R, T>& f) {
    return {f.key, false};
}
template <class R>
constexpr std::pair<std::string_view, bool> key_of(const Prefixed<R>& f) {
    return {f.prefix, true};
}
template <class Table>
constexpr bool distinct_keys(const Table& table) {
    return std::apply(
        [](const auto&... f) {
            const std::pair<std::string_view, bool> keys[] = {key_of(f)...};
            for (const auto& [a, a_prefix] : keys) {
                int same = 0;
                for (const auto& [b, b_prefix] : keys) {
                    if (a == b) ++same;
                    else if (a_prefix && b.starts_with(a)) return false;
                }
                if (same != 1) return false;
            }
            return true;
        },
        table);
}

// ---- Writing ---------------------------------------------------------------------------
// Straight into the record's fresh map: each value is made in its node (no
// null first, then an assignment), and the keys' lengths are known at compile
// time. The keys of one table are distinct, so nothing is written twice.

template <class T>
void put(StateJson::object_t& o, std::string_view key, const T& v) {
    o.emplace(key, v);
}
template <class T>
void put(StateJson::object_t& o, std::string_view key, const std::optional<T>& v) {
    if (v) o.emplace(key, *v);
}

template <class R, class T>
void write_one(StateJson::object_t& o, const R& r, const Field<R, T>& f) {
    put(o, f.key, r.*(f.member));
}
template <class R>
void write_one(StateJson::object_t& o, const R& r, const Prefixed<R>& f) {
    for (const auto& [name, value] : r.*(f.member)) {
        std::string key;
        key.reserve(f.prefix.size() + name.size());
        key.append(f.prefix).append(name);
        o.emplace(std::move(key), value);
    }
}

// j becomes the record with every field of the table.
template <class R, class Table>
void write_fields(StateJson& j, const R& r, const Table& table) {
    j = StateJson::object();
    auto& o = j.get_ref<StateJson::object_t&>();
    std::apply([&](const auto&... f) { (write_one(o, r, f), ...); }, table);
}

// ---- Reading ---------------------------------------------------------------------------

inline bool read_value(const StateJson& v, int64_t& out) { return read_whole(v, out); }
inline bool read_value(const StateJson& v, double& out) { return read_real(v, out); }
inline bool read_value(const StateJson& v, std::string& out) { return read_text(v, out); }
inline bool read_value(const StateJson& v, bool& out) { return read_flag(v, out); }
inline bool read_value(const StateJson& v, StateJson& out) {
    if (!v.is_array()) return false;
    out = v;
    return true;
}
inline bool read_value(const StateJson& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    out.clear();
    for (const auto& e : v) {
        if (!e.is_string()) return false;
        out.push_back(e.get<std::string>());
    }
    return true;
}
inline bool read_value(const StateJson& v, std::map<std::string, int64_t>& out) {
    if (!v.is_object()) return false;
    out.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
        int64_t rank = 0;
        if (!read_whole(it.value(), rank)) return false;
        out[it.key()] = rank;
    }
    return true;
}
// Nested records read by their own table (read_record finds the overload).
template <class R>
auto read_value(const StateJson& v, R& out) -> decltype(read_record(v, out)) {
    return read_record(v, out);
}
template <class R>
auto read_value(const StateJson& v, std::vector<R>& out) -> decltype(read_record(v, out.front())) {
    if (!v.is_array()) return false;
    out.clear();
    for (const auto& e : v) {
        R one;
        if (!read_record(e, one)) return false;
        out.push_back(std::move(one));
    }
    return true;
}
template <class R>
auto read_value(const StateJson& v, std::map<std::string, R>& out) -> decltype(read_record(v, out[""])) {
    if (!v.is_object()) return false;
    out.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
        R one;
        if (!read_record(it.value(), one)) return false;
        out.emplace(it.key(), std::move(one));
    }
    return true;
}
template <class T>
bool read_value(const StateJson& v, std::optional<T>& out) {
    T value{};
    if (!read_value(v, value)) return false;
    out = std::move(value);
    return true;
}

// A key that is absent keeps the member's value.
template <class R, class T>
bool read_one(const StateJson& j, R& r, const Field<R, T>& f) {
    auto it = j.find(f.key);
    return it == j.end() || read_value(*it, r.*(f.member));
}
template <class R>
bool read_one(const StateJson& j, R& r, const Prefixed<R>& f) {
    auto& out = r.*(f.member);
    out.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() <= f.prefix.size() || key.compare(0, f.prefix.size(), f.prefix) != 0) continue;
        int64_t value = 0;
        if (!read_whole(it.value(), value)) return false;
        out[key.substr(f.prefix.size())] = value;
    }
    return true;
}

// Reads the fields in table order and stops at the first that fails (false,
// the record partly filled). Unknown keys are ignored.
template <class R, class Table>
bool read_fields(const StateJson& j, R& r, const Table& table) {
    if (!j.is_object()) return false;
    return std::apply([&](const auto&... f) { return (read_one(j, r, f) && ...); }, table);
}

}  // namespace qv::sim::fields
