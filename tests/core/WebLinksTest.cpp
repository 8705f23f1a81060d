/*
 * Feeds typed link texts to WebLinkUrl and expects either a cleaned address or a refusal.
 * Surrounding quotes go, a bare host gets http, and the scheme ends up in lower case.
 */
#include "core/WebLinks.h"

#include <gtest/gtest.h>

namespace {

TEST(WebLinksTest, OnlyWebAndMailAddressesWithoutAttachmentsAreOpened)
{
    // Attachment parameters are refused whatever their case, and also when the name is
    // percent-encoded: "%61ttach" decodes to "attach".
    const struct {
        const char *in;
        const char *out; // nullptr: refused
    } cases[] = {
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"\"http://example.com\"", "http://example.com"},
        {"www.example.com/note", "http://www.example.com/note"},
        {"example.com:8080/x", "http://example.com:8080/x"},
        {"FTP://files.example.com/x.zip", "ftp://files.example.com/x.zip"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"smb://server/share", nullptr},
        {"mailto:", nullptr},
        {"mailto:someone@example.com?subject=Notes&body=Hello", "mailto:someone@example.com?subject=Notes&body=Hello"},
        {"mailto:someone@example.com?attach=/home/me/.ssh/id_rsa", nullptr},
        {"MAILTO:someone@example.com?subject=x&Attachment=file:///etc/passwd", nullptr},
        {"mailto:someone@example.com?%61ttach=%2Fetc%2Fpasswd", nullptr},
        {"http://", nullptr},
        {"   ", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<QUrl> url = WebLinkUrl(QString::fromUtf8(c.in));
        if (!c.out)
            EXPECT_FALSE(url.has_value()) << c.in;
        else {
            // The assertion leaves the test here when there is no value, because the next line
            // dereferences the optional.
            ASSERT_TRUE(url.has_value()) << c.in;
            EXPECT_EQ(url->toString(), QString::fromUtf8(c.out)) << c.in;
        }
    }
}

} // namespace
