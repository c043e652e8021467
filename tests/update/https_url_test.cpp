#include "update/https_url.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(HttpsUrl, IsReadByTheGrammar) {
    for (const char* url :
         {"https://host", "https://host/", "https://host:8443/a/b.zip?x=1&y=%20#end",
          "https://user:word@host/a", "https://1.2.3.4/a", "https://[::1]:443/a",
          "https://host/a;b,c=d/(e)'f'!*$&+@:~-._", "https://host/%E2%9C%93",
          "https://host/%e2%9c%93", "https://host/%aa%ff%AA%FF", "https://host/AZaz09",
          "https://host:/a", "https://[::1]/a", "https://user@[::1]/a", "https:///a", "https:a",
          "https:a?b"}) {
        EXPECT_TRUE(isHttpsUrl(url)) << url;
    }
    for (const char* url : {"",
                            "https",
                            "https//host",
                            "http://host/",
                            "HTTPS://host/",
                            "httpss://host/",
                            " https://host",
                            "https: //host",
                            "https://host/a b",
                            "https://host/a\tb",
                            "https://host/\n",
                            "https://höst/",
                            "https://host/<a>",
                            "https://host/\"",
                            "https://host/a|b",
                            "https://host/a\\b",
                            "https://host/^",
                            "https://host/`",
                            "https://host/{a}",
                            "https://host/%",
                            "https://host/%2",
                            "https://host/%zz",
                            "https://host/%2z",
                            "https://host/%2/",
                            "https://host/%2G",
                            "https://host/%2@",
                            "https://host/%z2",
                            "https://host/#a#b",
                            "https://host:port/",
                            "https://host:p80/",
                            "https://host:1:2/",
                            "https://[::1/",
                            "https://::1]/",
                            "https://[]/",
                            "https://[host]/",
                            "https://[::x]/",
                            "https://[::1]x/",
                            "https://host/[a]",
                            "https:[",
                            "https://a@b@host/"}) {
        EXPECT_FALSE(isHttpsUrl(url)) << url;
    }
    EXPECT_FALSE(isHttpsUrl(std::string_view("https://host/\0x", 15)));
}

} // namespace
} // namespace korvel
