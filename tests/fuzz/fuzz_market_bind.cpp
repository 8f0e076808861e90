// Binding a bought market item through the facade, with the id and the
// payload from a server. The first byte picks how the rest is read: even, as
// four raw texts split at line breaks (id, itemId, art, grade), so texts that
// no JSON reader would give (invalid UTF-8) reach the binding too; odd, as the
// id up to the first line break and the payload as JSON text after it.
// Properties: a refused binding changes nothing; a bound item survives a save
// and reload into a fresh core, and never binds a second time there.
#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "sim/sim_api.h"
#include "sim/sim_json.h"

namespace {

using namespace qv;
using sim::StateJson;

struct Fixture {
    fuzz::Packaged& p = fuzz::Packaged::get();
    sim::SimAPI sim{p.env};
    std::unique_ptr<sim::SimCore> echo = p.core();
    StateJson fresh;

    Fixture() {
        sim.start();
        sim.debug_reset(7);
        fresh = sim.to_save();
    }
};

std::vector<std::string> split_lines(std::string_view text, std::size_t fields) {
    std::vector<std::string> out;
    while (out.size() + 1 < fields) {
        const std::size_t at = text.find('\n');
        if (at == std::string_view::npos) break;
        out.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    out.emplace_back(text);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    if (size == 0) return 0;
    const std::string_view rest = fuzz::as_text(data + 1, size - 1);
    std::string id;
    StateJson payload;
    if ((data[0] & 1) == 0) {
        std::vector<std::string> fields = split_lines(rest, 4);
        fields.resize(4);
        id = fields[0];
        payload = StateJson{{"itemId", fields[1]}, {"art", fields[2]}, {"grade", fields[3]}};
    } else {
        std::vector<std::string> fields = split_lines(rest, 2);
        id = fields[0];
        if (fields.size() > 1) payload = sim::sim_json::parse(fields[1]).value_or(StateJson());
    }

    const std::string before = sim::write_json_full_precision(f.sim.to_save());
    if (!f.sim.bind_market_item(id, payload)) {
        QV_FUZZ_CHECK(sim::write_json_full_precision(f.sim.to_save()) == before, "a refused binding changed the game");
        return 0;
    }
    QV_FUZZ_CHECK(!f.sim.bind_market_item(id, payload), "the same item bound twice");
    const std::optional<StateJson> image = sim::sim_json::parse(sim::write_json_full_precision(f.sim.to_save()));
    QV_FUZZ_CHECK(image.has_value(), "the save after a binding does not parse");
    QV_FUZZ_CHECK(f.echo->from_save(*image), "a binding made the save unloadable");
    const auto& ids = f.echo->bound_server_ids;
    QV_FUZZ_CHECK(std::find(ids.begin(), ids.end(), id) != ids.end(), "the bound id did not survive the save");
    const std::optional<StateJson> again = f.echo->apply_input("bind_market_item", StateJson::array({id, payload}));
    QV_FUZZ_CHECK(again && again->is_boolean() && !again->get<bool>(), "the item bound again after a reload");
    QV_FUZZ_CHECK(f.sim.from_save(f.fresh), "the fresh game no longer loads");
    return 0;
}
