#include <cctype>
#include <chrono>
#include <string>

#include <gmock/gmock.h>

#include <QTcpServer>

#include "platform/qt/https_test.h"

namespace korvel::platform {
namespace {

using HttpGet = HttpsTest;

constexpr int kNone = 0; ///< no answer

std::string bodyOf(const std::optional<HttpResponse>& response) {
    return response ? response->body : "no answer";
}

/// The head of a request with the names of its fields in lower case, which mean the same in any.
std::string withLowerNames(std::string head) {
    bool inName = false; // the first line has none
    for (char& c : head) {
        inName = c == '\n' || (inName && c != ':' && c != ' ');
        c = inName ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
    }
    return head;
}

struct Case {
    const char* name;
    const char* path;
    int status; ///< 0: no answer
};

void PrintTo( // NOLINT(readability-identifier-naming): the test library's name
    const Case& row, std::ostream* out) {
    *out << row.path;
}

class HttpGetStatus : public HttpsTest, public testing::WithParamInterface<Case> {};

TEST_P(HttpGetStatus, IsToldOfAWholeResponseOnly) {
    EXPECT_EQ(status(url(GetParam().path)), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    , HttpGetStatus,
    testing::Values(
        Case{"Ok", "status/200", 200}, Case{"NoContent", "status/204", 204},
        Case{"PartialContent", "status/206", 206}, Case{"NotModified", "status/304", 304},
        Case{"NotFound", "status/404", 404}, Case{"Gone", "status/410", 410},
        Case{"TooMany", "status/429", 429}, Case{"ServerError", "status/500", 500},
        Case{"BadGateway", "status/502", 502}, Case{"UnknownServerError", "status/599", 599},
        Case{"EmptyBody", "empty", 200}, Case{"PasswordWanted", "locked", 401},
        Case{"RedirectMoved", "redirect/301/0", 200}, Case{"RedirectFound", "redirect/302/0", 200},
        Case{"RedirectTemporary", "redirect/307/0", 200},
        Case{"RedirectPermanent", "redirect/308/0", 200},
        Case{"RedirectToAnotherServer", "redirect-far", 200},
        Case{"RedirectWithAnEndlessBody", "redirect-endless", 200},
        Case{"RedirectToNowhere", "redirect-empty", 302},
        Case{"FiveRedirects", "redirect/302/4", 200}, Case{"SixRedirects", "redirect/302/5", kNone},
        Case{"RedirectLoop", "loop", kNone}, Case{"RedirectToHttp", "redirect-plain", kNone},
        Case{"RedirectToFile", "redirect-file", kNone}, Case{"CutBody", "cut", kNone},
        Case{"CutBodyWithoutFarewell", "cut-abrupt", kNone},
        Case{"ResetWithinTheBody", "cut-reset", kNone},
        Case{"CutBodyOfAnError", "cut-missing", kNone}, Case{"CutChunks", "cut-chunked", kNone},
        Case{"CutHeaders", "cut-headers", kNone}, Case{"BodyOfUntoldLength", "unframed", kNone},
        Case{"CutBodyOfUntoldLength", "unframed-cut", kNone},
        Case{"LengthTooLarge", "length/6", kNone}, Case{"LengthOfLetters", "length/five", kNone},
        Case{"LengthBelowZero", "length/-5", kNone},
        Case{"TwoGigabytesAnnounced", "announced/2147483648", kNone},
        Case{"OneByteTooManyAnnounced", "announced/1048577", kNone},
        Case{"EndlessBody", "endless", kNone}, Case{"PackedThoughNotAskedFor", "bomb", kNone}),
    [](const auto& row) { return row.param.name; });

TEST_F(HttpGet, BodyIsThatOfTheFinalResponse) {
    EXPECT_EQ(bodyOf(get(url("status/200"))), "body of 200");
    EXPECT_EQ(bodyOf(get(url("status/404"))), "body of 404");
    EXPECT_EQ(bodyOf(get(url("status/204"))), "");
    EXPECT_EQ(bodyOf(get(url("redirect/302/1"))), "body of 200");
    EXPECT_EQ(bodyOf(get(url("chunked/300"))), pattern(300));
}

TEST_F(HttpGet, RequestTellsNothingOfTheMachine) {
    EXPECT_EQ(withLowerNames(bodyOf(
                  get("https://user:secret@127.0.0.1:" + port("good") + "/request-head#part"))),
              "GET /request-head HTTP/1.1\r\n"
              "host: 127.0.0.1:" +
                  port("good") +
                  "\r\n"
                  "cache-control: no-cache\r\n"
                  "pragma: no-cache\r\n"
                  "user-agent: Korvel\r\n"
                  "accept-language: *\r\n"
                  "accept-encoding: identity\r\n"
                  "connection: close\r\n\r\n");
}

TEST_F(HttpGet, NothingIsKeptFromOneRequestToTheNext) {
    EXPECT_EQ(bodyOf(get(url("cookie"))), "taken");
    EXPECT_THAT(withLowerNames(bodyOf(get(url("request-head")))),
                testing::Not(testing::AnyOf(testing::HasSubstr("cookie"),
                                            testing::HasSubstr("if-none-match"))));
}

TEST_F(HttpGet, LargestBodyIsTakenAndNotOneByteMore) {
    const auto largest = static_cast<std::size_t>(Http::kLargestBody);
    EXPECT_TRUE(bodyOf(get(url("sized/1048576"))) == pattern(largest));
    EXPECT_TRUE(bodyOf(get(url("chunked/1048576"))) == pattern(largest));
    EXPECT_EQ(status(url("sized/1048577")), kNone);
    EXPECT_EQ(status(url("chunked/1048577")), kNone);
}

struct TlsCase {
    const char* name;
    const char* server; ///< speaks one version of TLS only
    int status;         ///< 0: no answer
};

void PrintTo( // NOLINT(readability-identifier-naming): the test library's name
    const TlsCase& row, std::ostream* out) {
    *out << row.server;
}

class HttpGetTls : public HttpsTest, public testing::WithParamInterface<TlsCase> {};

TEST_P(HttpGetTls, OneTwoIsEnoughAndNothingOlderIsSpoken) {
    if (!isServed(GetParam().server)) {
        GTEST_SKIP() << "this machine's TLS library does not speak " << GetParam().server;
    }
    EXPECT_EQ(status(url("status/200", GetParam().server)), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(, HttpGetTls,
                         testing::Values(TlsCase{"OneTwo", "tls-1.2", 200},
                                         TlsCase{"OneOne", "tls-1.1", kNone},
                                         TlsCase{"OneZero", "tls-1.0", kNone}),
                         [](const auto& row) { return row.param.name; });

class HttpGetStranger : public HttpsTest, public testing::WithParamInterface<const char*> {};

TEST_P(HttpGetStranger, IsNotBelieved) {
    EXPECT_EQ(status(url("status/200", GetParam())), kNone);
}

INSTANTIATE_TEST_SUITE_P(, HttpGetStranger,
                         testing::Values("wrong-host", "expired", "unknown", "garbage", "no-tls",
                                         "plain"),
                         [](const auto& row) {
                             std::string name = row.param;
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(HttpGet, NameOfTheServerCountsNotItsAddressAlone) {
    EXPECT_EQ(status("https://localhost:" + port("good") + "/status/200"), 200);
}

TEST_F(HttpGet, SystemsAuthoritiesAreTheOnesBelievedByDefault) {
    http_ = std::make_unique<QtHttp>();
    EXPECT_EQ(status(url("status/200")), kNone);
}

TEST_F(HttpGet, AddressThatIsNotHttpsIsNotEvenAsked) {
    for (const std::string& address :
         {"http://127.0.0.1:" + port("plain") + "/", "//127.0.0.1:" + port("plain") + "/",
          std::string("file:///etc/hostname"), std::string("data:,text"), std::string("https:///x"),
          std::string("https://[::1/"), std::string("nonsense"), std::string()}) {
        EXPECT_EQ(status(address), kNone) << address;
    }
    EXPECT_EQ(status(url("redirect-plain")), kNone);
    EXPECT_EQ(bodyOf(get(url("plain-connections"))), "0");
}

TEST_F(HttpGet, RefusedConnectionIsNoAnswer) {
    QTcpServer taken; // so that nobody else gets the port meanwhile
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    const std::string free = std::to_string(taken.serverPort());
    taken.close();
    EXPECT_EQ(status("https://127.0.0.1:" + free + "/"), kNone);
}

TEST_F(HttpGet, UnknownHostIsNoAnswer) {
    EXPECT_EQ(status("https://nowhere.invalid/"), kNone);
}

class HttpGetSlow : public HttpsTest, public testing::WithParamInterface<const char*> {};

TEST_P(HttpGetSlow, EndsAtTheTimeout) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(status(url(GetParam()), 0.2), kNone);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took.count(), 0.18);
    EXPECT_LT(took.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(, HttpGetSlow,
                         testing::Values("stalled", "stalled-within", "stalled-headers",
                                         "dripping/0.02/1000"),
                         [](const auto& row) {
                             std::string name = row.param;
                             std::erase_if(name, [](char c) { return !std::isalpha(c); });
                             return name;
                         });

TEST_F(HttpGet, SlowButInTimeIsAnAnswer) {
    EXPECT_EQ(bodyOf(get(url("dripping/0.01/5"))), "xxxxx");
}

TEST_F(HttpGet, TwoAtOnceDoNotWaitForEachOther) {
    std::string order;
    http_->get(url("dripping/0.05/5"), 5, [&](const std::optional<HttpResponse>& response) {
        order += bodyOf(response);
        QCoreApplication::exit();
    });
    http_->get(url("status/200"), 5, [&](const std::optional<HttpResponse>& response) {
        order += bodyOf(response) + ", ";
    });
    QCoreApplication::exec();
    EXPECT_EQ(order, "body of 200, xxxxx");
}

TEST_F(HttpGet, AnswerMayAskAgain) {
    std::string bodies;
    http_->get(url("status/200"), 5, [&](const std::optional<HttpResponse>& first) {
        bodies += bodyOf(first);
        http_->get(url("status/404"), 5, [&](const std::optional<HttpResponse>& second) {
            bodies += ", " + bodyOf(second);
            QCoreApplication::exit();
        });
    });
    QCoreApplication::exec();
    EXPECT_EQ(bodies, "body of 200, body of 404");
}

TEST_F(HttpGet, DestroyedWithinAnAnswerItGivesUpTheOthers) {
    int others = 0;
    http_->get(url("stalled"), 5, [&](const std::optional<HttpResponse>&) { ++others; });
    http_->get(url("status/200"), 5, [&](const std::optional<HttpResponse>&) {
        http_.reset();
        QCoreApplication::exit();
    });
    QCoreApplication::exec();
    runFor(0.02);
    EXPECT_EQ(others, 0);
}

TEST_F(HttpGet, DestroyedAtAnyMomentItDoesNotAnswer) {
    for (const char* path : {"stalled", "stalled-within", "status/200", "loop", "sized/1000000"}) {
        for (const double moment : {0.0, 0.003, 0.01, 0.03}) {
            make({});
            int calls = 0;
            bool destroyed = false;
            http_->get(url(path), 5, [&](const std::optional<HttpResponse>&) {
                ++calls;
                EXPECT_FALSE(destroyed);
            });
            if (moment > 0) {
                runFor(moment);
            }
            http_.reset();
            destroyed = true;
            runFor(0.002);
        }
    }
}

TEST_F(HttpGet, TellsOnceThatItIsIdleAfterTheLastAnswer) {
    std::string story;
    QtHttp::Settings settings;
    settings.idle = [&] {
        story += "idle";
        QCoreApplication::exit();
    };
    make(settings);
    http_->get(url("dripping/0.02/2"), 5,
               [&](const std::optional<HttpResponse>&) { story += "second "; });
    http_->get(url("status/200"), 5,
               [&](const std::optional<HttpResponse>&) { story += "first "; });
    QCoreApplication::exec();
    runFor(0.01);
    EXPECT_EQ(story, "first second idle");
}

} // namespace
} // namespace korvel::platform
