// The market client's rules without a server: addresses, ids and paths,
// the answer table and the answer records, the pending-write file.
#include <gtest/gtest.h>

#include <QUrl>

#include "online/device_key.h"
#include "online/market_request.h"
#include "online/market_rules.h"
#include "sim/base64.h"

namespace {

using namespace qv::online;
using J = nlohmann::json;

struct UrlCase {
    const char* address;
    bool local_http;
    bool allowed;
};

TEST(OnlineRules, UrlAllowedParsesTheAddress) {
    const UrlCase cases[] = {
        {"https://market.example", false, true},
        {"https://market.example:8443/base", false, true},
        {"http://market.example", true, false},
        {"http://127.0.0.1:8787", false, false},  // plain http only in debug builds
        {"http://127.0.0.1:8787", true, true},
        {"http://127.0.0.1:1@evil.example/", true, false},   // user info; the host is evil.example
        {"https://user:pw@market.example", false, false},    // user info
        {"http://127.0.0.1.evil.example:80", true, false},   // another host
        {"http://127.0.0.1", true, false},                   // no port
        {"http://127.0.0.1:8787/v1", true, false},           // a base with a path
        {"http://[::1]:8787", true, false},                  // IPv6 loopback is not the test host
        {"http://localhost:8787", true, false},
        {"https://", false, false},                          // no host
        {"https://market.example/\r\nX: y", false, false},   // control characters
        {"https://market.example#frag", false, false},
        {"ftp://market.example", true, false},
        {"", true, false},
    };
    for (const UrlCase& c : cases) EXPECT_EQ(url_allowed(c.address, c.local_http), c.allowed) << c.address;
    // The probe behind the rule: a prefix test would have let this one through.
    EXPECT_EQ(QUrl(QStringLiteral("http://127.0.0.1:1@evil.example/")).host(), QStringLiteral("evil.example"));
}

TEST(OnlineRules, IdsAsPathSegmentsAndDeviceIds) {
    EXPECT_TRUE(id_segment_ok("abc"));
    EXPECT_TRUE(id_segment_ok("a/b"));  // sent encoded, as one segment
    EXPECT_TRUE(id_segment_ok("..."));
    EXPECT_FALSE(id_segment_ok(""));
    EXPECT_FALSE(id_segment_ok("."));
    EXPECT_FALSE(id_segment_ok(".."));
    EXPECT_TRUE(id_segment_ok(std::string(128, 'a')));
    EXPECT_FALSE(id_segment_ok(std::string(129, 'a')));
    EXPECT_EQ(encode_segment("a/b c"), "a%2Fb%20c");
    EXPECT_EQ(encode_segment(".."), "..");  // why ".." is refused before encoding

    EXPECT_TRUE(device_id_ok("dev_01:ab-c.d"));
    EXPECT_FALSE(device_id_ok(""));
    EXPECT_FALSE(device_id_ok("dev\r\nX-Injected: 1"));
    EXPECT_FALSE(device_id_ok("dev 1"));
    EXPECT_FALSE(device_id_ok("dev/1"));
    EXPECT_FALSE(device_id_ok(std::string(129, 'a')));
}

TEST(OnlineRules, PathIsSentAsSigned) {
    const std::string base = "https://127.0.0.1:9";
    EXPECT_TRUE(path_sent_as_signed(base, "/v1/listings"));
    EXPECT_TRUE(path_sent_as_signed(base, "/v1/listings/a%2Fb/purchase"));
    EXPECT_TRUE(path_sent_as_signed(base, "/v1/leaderboard?board=progress&sort=honor"));
    EXPECT_TRUE(path_sent_as_signed(base, "/v1/listings?cursor=abc%3D%3D"));
    EXPECT_FALSE(path_sent_as_signed(base, "/v1/listings/../purchase"));
    EXPECT_FALSE(path_sent_as_signed(base, "/v1/listings/%2E%2E/purchase"));
    EXPECT_FALSE(path_sent_as_signed(base, "/v1/listings/%2e/purchase"));
    EXPECT_FALSE(path_sent_as_signed(base, "/v1/./me"));
    EXPECT_FALSE(path_sent_as_signed(base, "/v2/me"));
    EXPECT_FALSE(path_sent_as_signed(base, "/v1/me\r\nX: y"));
    EXPECT_FALSE(path_sent_as_signed(base, "/v1/me name"));
    // The probe behind the rule: Qt resolves the dot segments of what it sends.
    QUrl u(QStringLiteral("https://127.0.0.1:9/v1/listings/../purchase"));
    EXPECT_EQ(u.adjusted(QUrl::NormalizePathSegments).path(), QStringLiteral("/v1/purchase"));
}

struct ClassifyCase {
    const char* name;
    const char* tag;
    const char* method;
    int status;
    const char* body;  // JSON text, or "" for no usable body
    bool persistent;
    Case kind;
    bool clear_pending;
    const char* error;      // error or rejection text
    bool refresh = false;
};

TEST(OnlineRules, ClassifyTable) {
    const ClassifyCase cases[] = {
        {"transport", "purchase", "POST", 0, "", true, Case::transport, false, ""},
        {"purchase 409 with text", "purchase", "POST", 409, R"({"error":"sold"})", true, Case::known_refusal, true,
         "sold", true},
        {"refusal without error key", "purchase", "POST", 400, R"({})", true, Case::known_refusal, true,
         "Request rejected", true},
        {"leaderboard 400", "leaderboard:progress", "GET", 400, R"({"error":"bad"})", false, Case::known_refusal,
         false, "bad", false},
        {"write 404", "purchase", "POST", 404, R"({"error":"gone"})", true, Case::failure, true, ""},
        {"write 503 keeps pending", "purchase", "POST", 503, R"({"error":"busy"})", true, Case::failure, false, ""},
        {"refusal with no object body", "purchase", "POST", 409, "", true, Case::failure, true, ""},
        {"season 204", "season:progress", "GET", 204, R"({"enabled":false})", false, Case::failure, false, ""},
        {"season claim 200", "season_claim:3", "POST", 200,
         R"({"item":{"id":"i","defKey":"season_crest","type":"cosmetic","bound":true,"seasonId":3}})", true,
         Case::failure, true, ""},
        {"season claim 201", "season_claim:3", "POST", 201,
         R"({"item":{"id":"i","defKey":"season_crest","type":"cosmetic","bound":true,"seasonId":3}})", true,
         Case::success, true, ""},
        {"season claim other season", "season_claim:3", "POST", 201,
         R"({"item":{"id":"i","defKey":"season_crest","type":"cosmetic","bound":true,"seasonId":4}})", true,
         Case::failure, true, ""},
        {"claim 409", "world_boss_claim:b1", "POST", 409, R"({})", true, Case::claim_refusal, true, "claim_failed"},
        {"name 409 no error", "name", "PUT", 409, R"({})", true, Case::name_refusal, true, "name_invalid"},
        {"name taken", "name", "PUT", 409, R"({"error":"name_taken"})", true, Case::name_refusal, true,
         "name_taken"},
        {"clan create 429", "clan_create", "POST", 429, R"({"error":"slow"})", true, Case::clan_refusal, true,
         "slow"},
        {"clan get 429 not daily", "clan", "GET", 429, R"({"error":"slow"})", false, Case::failure, false, ""},
        {"daily 429", "purchase", "POST", 429, R"({"error":"Daily limit"})", true, Case::known_refusal, true,
         "Daily limit", true},
        {"profile 404", "profile:Ann", "GET", 404, R"({})", false, Case::profile_refusal, false, "not_found"},
        {"profile 403", "profile:Ann", "GET", 403, "", false, Case::profile_refusal, false, "unavailable"},
        {"replay status 401", "replay_status:r1", "GET", 401, R"({})", false, Case::failure, false, ""},
        {"replay status 409", "replay_status:r1", "GET", 409, R"({})", false, Case::replay_status, false, ""},
        {"register 409 recover", "register", "POST", 409, R"({"recover":"/v1/devices/recover"})", false,
         Case::recover, false, ""},
        {"register 409 other", "register", "POST", 409, R"({"recover":"/elsewhere"})", false, Case::failure, false,
         ""},
        {"register 201", "register", "POST", 201, R"({"deviceId":"d-1"})", false, Case::success, false, ""},
        {"register id with CR LF", "register", "POST", 201, R"({"deviceId":"d\r\nX: 1"})", false, Case::failure,
         false, ""},
        {"bind malformed stays pending", "bind", "POST", 200, R"({"item":{}})", true, Case::failure, false, ""},
        {"heartbeat malformed clears", "heartbeat", "POST", 200, R"({"unlocked":1})", true, Case::failure, true, ""},
        {"redirect", "heartbeat", "POST", 302, "", true, Case::failure, false, ""},
        {"account refusal", "account_profile_get", "GET", 500, R"({"error":"x"})", false, Case::account_refusal,
         false, "x"},
        {"launcher refusal", "launcher_link_start", "POST", 403, R"({"error":"no"})", true,
         Case::launcher_refusal, true, "no"},
        {"heartbeat ok", "heartbeat", "POST", 200, R"({"unlocked":true,"verifiedPlaytimeSeconds":12.5})", true,
         Case::success, true, ""},
    };
    for (const ClassifyCase& c : cases) {
        const J body = *c.body ? J::parse(c.body) : J();
        const Outcome o = classify(c.tag, c.method, c.status, body, {false, c.persistent});
        EXPECT_EQ(o.kind, c.kind) << c.name;
        EXPECT_EQ(o.clear_pending, c.clear_pending) << c.name;
        EXPECT_EQ(o.kind == Case::known_refusal ? o.rejection : o.error, c.error) << c.name;
        EXPECT_EQ(o.refresh_lists, c.refresh) << c.name;
        EXPECT_EQ(o.general_failure, c.kind == Case::failure || c.kind == Case::transport) << c.name;
    }
    // A second 409 after a recovery was tried goes to the general failure.
    EXPECT_EQ(classify("register", "POST", 409, J::parse(R"({"recover":"/v1/devices/recover"})"), {true, false}).kind,
              Case::failure);
}

TEST(OnlineRules, AnswerRecords) {
    struct V {
        const char* tag;
        int status;
        const char* body;
        bool valid;
    };
    const V cases[] = {
        {"season:progress", 200, R"({"enabled":false})", true},
        {"season:progress", 200, R"({"enabled":false,"board":"progress"})", false},
        {"season:boss", 200,
         R"({"enabled":true,"board":"boss","id":1,"starts_at":0,"ends_at":5,"entries":[{"rank":1,"name":"A","best_boss_ms":3}],"me":null})",
         true},
        {"season:boss", 200,
         R"({"enabled":true,"board":"progress","id":1,"starts_at":0,"ends_at":5,"entries":[],"me":null})", false},
        {"season:progress", 200,
         R"({"enabled":true,"board":"progress","id":1,"starts_at":0,"ends_at":5,"entries":[{"rank":1,"name":"A"}],"me":2})",
         false},  // progress entries need honor, league, stage
        {"season:progress", 200,
         R"({"enabled":true,"board":"progress","id":1,"starts_at":5,"ends_at":5,"entries":[],"me":null})", false},
        {"world_boss", 200, R"({"enabled":false,"anything":1})", true},
        {"world_boss", 200,
         R"({"id":"b","ends_at":1,"hp_max":2,"hp_left":1,"my_damage":0,"defeated":false,"top":[]})", true},
        {"world_boss", 200, R"({"id":"b","ends_at":1,"hp_max":2,"hp_left":1,"my_damage":0,"defeated":false,"top":[],"me":"x"})",
         false},
        {"leaderboard:boss", 200, R"({"entries":[],"me":null})", true},
        {"leaderboard:boss", 200, R"({"entries":[]})", false},
        {"listings:1:3", 200, R"({"listings":[]})", true},
        {"listings:1:3", 200, R"({"items":[]})", false},
        {"vault:2:1", 200, R"({"items":[]})", true},
        {"price_history:k", 200, R"({"trades":[],"average":0,"count":0})", true},
        {"price_history:k", 200, R"({"trades":[],"count":0})", false},
        {"wallet", 200, R"({"wallet":{"balance":5}})", true},
        {"purchase", 200, R"({})", false},
        {"purchase", 200, R"({"ok":true})", true},
        {"clan", 200, R"({"enabled":true})", true},
        {"clan_claim:w1", 200, R"({"item":{"type":"cosmetic","bound":true}})", true},
        {"clan_claim:w1", 200, R"({"item":{"type":"cosmetic","bound":"yes"}})", false},
        {"rewards_open", 200, R"({"open":[]})", true},
        {"name", 200, R"({"name":""})", false},
        {"bind", 200, R"({"item":{"id":"x","payload":{}}})", true},
        {"heartbeat", 200, R"([1,2])", false},
    };
    for (const V& c : cases) EXPECT_EQ(answer_valid(c.tag, c.status, J::parse(c.body)), c.valid) << c.tag << " " << c.body;

    EXPECT_FALSE(parse_list_tag("listings:0:1"));
    EXPECT_FALSE(parse_list_tag("nolist:1:1"));
    EXPECT_FALSE(parse_list_tag("listings:1"));
    const auto lt = parse_list_tag("my_listings:4:17");
    ASSERT_TRUE(lt);
    EXPECT_EQ(lt->list, "my_listings");
    EXPECT_EQ(lt->page, 4);
    EXPECT_EQ(lt->epoch, 17);
}

TEST(OnlineRules, PendingFileAndBodies) {
    MarketRequest r{"POST", "/v1/listings", R"({"itemId":"a","price":5})", "list", true, std::string(32, 'a')};
    const std::string text = pending_file_text(r);
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_LT(text.find("\"body\""), text.find("\"idempotency\""));  // keys sorted
    EXPECT_EQ(parse_pending_file(text), r);

    auto with = [&](const char* key, J value) {
        J j = J::parse(text);
        j[key] = value;
        return j.dump();
    };
    EXPECT_FALSE(parse_pending_file(with("method", "GET")));
    EXPECT_FALSE(parse_pending_file(with("path", "/v2/x")));
    EXPECT_FALSE(parse_pending_file(with("body", "[1]")));
    EXPECT_FALSE(parse_pending_file(with("idempotency", "")));
    EXPECT_FALSE(parse_pending_file(with("idempotency", std::string(129, 'a'))));
    EXPECT_FALSE(parse_pending_file(with("tag", "")));
    EXPECT_FALSE(parse_pending_file(with("extra", 1)));
    EXPECT_FALSE(parse_pending_file("{not json"));

    // Every body uses the exact writer: sorted keys, reals in full precision.
    EXPECT_EQ(body_text(J{{"waves", 3}, {"kills", 0.1 + 0.2}}), R"({"kills":0.30000000000000004,"waves":3})");
    EXPECT_TRUE(is_persistent_write({"POST", "/v1/me/heartbeat", "{}", "heartbeat", true, "k"}));
    EXPECT_FALSE(is_persistent_write({"POST", "/v1/me/replay", "{}", "replay", true, "k"}));
    EXPECT_FALSE(is_persistent_write({"PUT", "/v1/me/profile", "{}", "account_profile_update", true, "k"}));
    EXPECT_FALSE(is_persistent_write({"GET", "/v1/me/items", "", "vault:1:1", true, ""}));
    EXPECT_FALSE(is_persistent_write({"POST", "/v1/devices", "{}", "register", false, ""}));
}

TEST(OnlineRules, DeviceKeyAndTokens) {
    const auto key = DeviceKey::generate();
    ASSERT_TRUE(key);
    const std::string priv = key->private_pem();
    EXPECT_EQ(priv.rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(key->public_pem().rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);
    const auto again = DeviceKey::from_private_pem(priv);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->public_pem(), key->public_pem());
    // PKCS#1 v1.5 is deterministic: the same key and text give the same signature.
    const std::string sig = key->sign_base64("text");
    EXPECT_EQ(sig, again->sign_base64("text"));
    EXPECT_NE(sig, key->sign_base64("texu"));
    EXPECT_EQ(sig.find('\n'), std::string::npos);
    ASSERT_TRUE(qv::sim::base64_decode(sig));
    EXPECT_EQ(qv::sim::base64_decode(sig)->size(), 256u);
    EXPECT_FALSE(DeviceKey::from_private_pem(key->public_pem()));
    EXPECT_FALSE(DeviceKey::from_private_pem("-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n"));

    const std::string a = random_token(), b = random_token();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
