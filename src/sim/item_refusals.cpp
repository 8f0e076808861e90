// The refusal reasons of the item commands that check an expected piece:
// the command and the facade ask the same function, so the reason a refused
// command hands back is the one it was refused for.
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

constexpr const char* NOT_THE_PIECE = "invalid item";

}  // namespace

bool SimCore::_is_expected_piece(int64_t index, const std::string& expected_uid) const {
    if (!_in_range(loot, index) || !_valid_loot_uid(expected_uid)) return false;
    return loot[static_cast<std::size_t>(index)].uid == expected_uid;
}

std::string SimCore::reforge_refusal(int64_t index, const std::string& expected_uid) const {
    return _is_expected_piece(index, expected_uid) ? reforge_grund(index) : NOT_THE_PIECE;
}

std::string SimCore::store_refusal(int64_t index, const std::string& expected_uid) const {
    return _is_expected_piece(index, expected_uid) ? einlager_grund(index) : NOT_THE_PIECE;
}

std::string SimCore::convert_refusal(int64_t index, const std::string& expected_uid,
                                     const std::string& target_kind) const {
    return _is_expected_piece(index, expected_uid) ? wandel_grund(index, target_kind) : NOT_THE_PIECE;
}

std::string SimCore::engrave_refusal(int64_t index, const std::string& expected_uid,
                                     const std::string& engraving_id) const {
    return _is_expected_piece(index, expected_uid) ? gravur_grund(index, engraving_id) : NOT_THE_PIECE;
}

std::string SimCore::inscribe_refusal(int64_t index, const std::string& expected_uid,
                                      const std::string& inscription_id) const {
    return _is_expected_piece(index, expected_uid) ? inschrift_grund(index, inscription_id) : NOT_THE_PIECE;
}

}  // namespace qv::sim
