/*
 * Checks Platform::BundleInfo: text lookups that combine the bundle's JSON fields with DADUZED_
 * environment variables, validation of server addresses, parsing of share hosts, reports of
 * deployment problems, the settings help, and the version in the built bundle.
 */
#include "Platform/BundleInfo.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(BundleInfo, TextsFromTheFileAndTheEnvironment)
{
    QProcessEnvironment environment;
    environment.insert("DADUZED_GIF_SERVICE_KEY", "from-env");
    environment.insert("DADUZED_INFO_Custom", "custom");
    environment.insert("DADUZED_APP_KEY", "key-env-01");
    // Each variable overrides its file entry: GiphyAPIKey's "from-file" yields to "from-env", and
    // DADUZED_INFO_Custom supplies the key "Custom".
    const BundleInfo info = BundleInfo::fromJson(
        R"({"CFBundleShortVersionString": "2.3", "CFBundleVersion": 7, "GiphyAPIKey": "from-file",
            "Custom": "file", "Null": null})",
        environment);
    EXPECT_EQ(info.text(BundleInfo::shortVersionKey), QString("2.3"));
    // CFBundleVersion is the number 7, so text() gives nothing for it rather than converting.
    EXPECT_EQ(info.text(BundleInfo::versionKey), std::nullopt) << "not a text";
    EXPECT_EQ(info.text(BundleInfo::gifServiceAPIKeyKey), QString("from-env"));
    EXPECT_EQ(info.text("Custom"), QString("custom"));
    EXPECT_EQ(info.text(BundleInfo::appKeyKey), QString("key-env-01"));
    EXPECT_EQ(info.text("Null"), std::nullopt);
    EXPECT_EQ(info.text("Missing"), std::nullopt);
    // Input that is not JSON gives an info with no texts instead of failing.
    EXPECT_EQ(BundleInfo::fromJson("not json").text(BundleInfo::shortVersionKey), std::nullopt);
}

TEST(BundleInfo, DeploymentSettingsAcceptOnlySafeServers)
{
    struct Case {
        const char* text;
        const char* url; // empty: refused
    };
    const Case cases[] = {
        {"api.example.com", "https://api.example.com"},
        {"https://api.example.com:8443", "https://api.example.com:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost", "http://localhost"},
        {"http://api.example.com", ""},
        {"ftp://api.example.com", ""},
        {"https://user:pw@api.example.com", ""},
        {"https://api.example.com/?q=1", ""},
        {"", ""},
        {"https://", ""},
    };
    for (const Case& c : cases) {
        const auto url = BundleInfo::serverURL(c.text);
        // An empty expected address means the text must be refused.
        if (*c.url)
            EXPECT_EQ(url, QUrl(c.url)) << c.text;
        else
            EXPECT_EQ(url, std::nullopt) << c.text;
    }

    QProcessEnvironment environment;
    environment.insert("DADUZED_API_SERVER", "http://127.0.0.1:9000");
    environment.insert("DADUZED_SHARE_HOSTS", "share.example.com, WWW.Example.com,bad/host,:1,");
    const BundleInfo info = BundleInfo::fromJson(R"({"DaduzedGIFServiceHost": "gifs.example.com"})", environment);
    EXPECT_EQ(info.apiServer(), QUrl("http://127.0.0.1:9000"));
    EXPECT_EQ(info.shareHosts(), (QStringList{"share.example.com", "www.example.com"}));
    // A host name without a scheme becomes an https address.
    EXPECT_EQ(info.gifServiceHost(), QUrl("https://gifs.example.com"));
    EXPECT_EQ(BundleInfo::fromJson("{}").apiServer(), std::nullopt);
}

TEST(BundleInfo, TheBuildWritesTheVersion)
{
    // Reads the bundle that the build produced, not a test JSON.
    const auto version = BundleInfo::main().text(BundleInfo::shortVersionKey);
    ASSERT_TRUE(version);
    EXPECT_FALSE(version->isEmpty());
}

TEST(BundleInfo, NamesTheMissingOrUnusableDeploymentSettings)
{
    const struct {
        const char* name;
        const char* json;
        QStringList mentioned;
    } cases[] = {
        {"complete",
         R"({"DaduzedAPIServer": "https://api.example", "DaduzedGIFServiceHost": "gifs.example", "GiphyAPIKey": "k"})",
         {}},
        {"nothing", "{}", {"DADUZED_API_SERVER", "DADUZED_GIF_SERVICE_HOST", "DADUZED_GIF_SERVICE_KEY"}},
        {"plain http to another host",
         R"({"DaduzedAPIServer": "http://api.example", "DaduzedGIFServiceHost": "gifs.example", "GiphyAPIKey": "k"})",
         {"DADUZED_API_SERVER (\"http://api.example\") is not an https address"}},
    };
    // Problems are compared in order, and each must begin with its case's expected text. An empty
    // file names the three required variables in that order, and plain http to a non-loopback host
    // names the variable with its value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList problems = BundleInfo::fromJson(c.json).deploymentProblems();
        ASSERT_EQ(problems.size(), c.mentioned.size()) << problems.join(u'\n').toStdString();
        for (qsizetype i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(problems[i].startsWith(c.mentioned[i])) << problems[i].toStdString();
    }
    // The help text has to mention every deployment variable, including the optional ones.
    for (const char* variable : {"DADUZED_API_SERVER", "DADUZED_GIF_SERVICE_HOST", "DADUZED_GIF_SERVICE_KEY",
                                 "DADUZED_SHARE_HOSTS", "DADUZED_SHORT_VERSION", "DADUZED_BUNDLE_VERSION"})
        EXPECT_TRUE(BundleInfo::settingsHelp().contains(QLatin1String(variable))) << variable;
}
