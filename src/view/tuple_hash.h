// A hash of a tuple of texts, integers, flags and tuples of them, for the
// picture caches: they are looked up for every picture and text drawn, and an
// ordered map compared the keys' fields (the texts among them) a dozen times
// per lookup.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>

namespace qv::view {

struct TupleHash {
    template <class... T>
    std::size_t operator()(const std::tuple<T...>& key) const {
        std::size_t h = 0xcbf29ce484222325ull;
        std::apply([&h](const auto&... field) { ((h = (h ^ part(field)) * 0x100000001b3ull), ...); }, key);
        return h;
    }
    static std::size_t part(const QString& s) { return qHash(s); }
    static std::size_t part(const std::string& s) { return std::hash<std::string>{}(s); }
    template <class... T>
    static std::size_t part(const std::tuple<T...>& t) {
        return TupleHash{}(t);
    }
    template <class N>
    static std::size_t part(N n) {
        return std::size_t(n);
    }
};

}  // namespace qv::view
