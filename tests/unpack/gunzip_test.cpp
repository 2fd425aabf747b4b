// gzip inflated as it arrives, and the limits every unpacking obeys: the cap on what is written
// after unpacking and the early stop.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "UnpackFixtures.h"
#include "unpack/Gunzip.h"

namespace orbitrove::unpack::testing {
namespace gunzip_test {

std::string Text(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i)
        text += "orbit " + std::to_string(i * 7919 % 100003) + "\n";
    return text.substr(0, size);
}

// Feeds packed in pieces of the given size (0: all at once); the inflated bytes.
std::string Inflate(const std::string& packed, std::size_t piece, Sink* through = nullptr,
                    std::uint64_t maxRatio = kDefaultMaxRatio) {
    RecordingSink sink;
    GzipInflater inflater(through ? *through : sink, maxRatio);
    for (std::size_t at = 0; at < packed.size(); at += piece ? piece : packed.size())
        inflater.write(packed.data() + at, std::min(piece ? piece : packed.size(), packed.size() - at));
    inflater.finish();
    return sink.bytes;
}

TEST(GzipInflater, InflatesOneOrSeveralMembersInAnyPieces) {
    const std::string a = Text(300000), b = Text(1000);
    struct Case {
        const char* name;
        std::string packed, expected;
    };
    const Case cases[] = {
        {"one member", Gzip(a), a},
        {"two members in a row", Gzip(a) + Gzip(b), a + b},
        {"an empty member between", Gzip(b) + Gzip("") + Gzip(b), b + b},
    };
    for (const Case& c : cases)
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{16384}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            EXPECT_TRUE(Inflate(c.packed, piece) == c.expected);
        }
}

TEST(GzipInflater, DamagedOrCutDataIsAnUnpackError) {
    std::string flipped = Gzip(Text(200000));
    for (std::size_t i = flipped.size() / 2; i < flipped.size() / 2 + 32; ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
    const std::string whole = Gzip(Text(200000));
    struct Case {
        const char* name;
        std::string packed;
        const char* reason;
    };
    const Case cases[] = {
        {"damaged in the middle", flipped, "Damaged gzip data: "},
        {"cut short", whole.substr(0, whole.size() - 100), "Damaged gzip data: the stream ends early"},
        {"no gzip at all", "<html>Service unavailable</html>\n", "Damaged gzip data: "},
        {"nothing", "", "Damaged gzip data: the stream ends early"},
        {"garbage after a member", whole + "trailing junk", "Damaged gzip data: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Inflate(c.packed, 4096);
            ADD_FAILURE() << "accepted";
        } catch (const UnpackError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << error.what();
        }
    }
}

// A few KiB of gzip that inflate to gigabytes must stop at the cap, not at a full disk.
TEST(GzipInflater, ABombStopsAtTheCapWithNothingPastIt) {
    const std::string bomb = Gzip(std::string(64u << 20, '\0'));
    ASSERT_LT(bomb.size(), 128u * 1024);
    RecordingSink sink;
    BoundedSink bounded(sink, Limits{1u << 20, {}});
    try {
        Inflate(bomb, 16384, &bounded, 0);  // the cap alone
        ADD_FAILURE() << "no limit";
    } catch (const LimitExceeded& error) {
        EXPECT_STREQ(error.what(), "the file grows past the 1048576 bytes allowed");
    }
    EXPECT_LE(sink.bytes.size(), 1u << 20);
    EXPECT_EQ(bounded.written(), sink.bytes.size());
}

// Text packs a few to one; a bomb a thousand to one. Past the first MiB, what outgrows its
// packed input twenty times over stops before the excess is handed on, far below any cap.
TEST(GzipInflater, StopsWhatOutgrowsItsPackedSizeByFarMoreThanText) {
    const std::string text = CatalogueLikeText(2u << 20);
    const std::string packedText = Gzip(text), packedZeros = Gzip(std::string(32u << 20, '\0'));
    struct Case {
        const char* name;
        std::string packed;
        bool stopped;
    };
    const Case cases[] = {
        {"catalogue-like text", packedText, false},
        {"a bomb", packedZeros, true},
        {"a bomb behind a sound member", packedText + packedZeros, true},
        {"a small file that packs tighter", Gzip(std::string(kRatioAllowance, 'a')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        try {
            Inflate(c.packed, 16384, &sink);
            EXPECT_FALSE(c.stopped) << "inflated " << sink.bytes.size() << " bytes";
        } catch (const LimitExceeded& error) {
            EXPECT_TRUE(c.stopped) << error.what();
            EXPECT_NE(std::string(error.what()).find("more than 20 times its packed size"), std::string::npos)
                << error.what();
            // Nothing past the ratio reached the sink: far from the 32 MiB of the bomb.
            EXPECT_LE(sink.bytes.size(), kRatioAllowance + kDefaultMaxRatio * c.packed.size());
        }
    }
}

TEST(BoundedSink, TakesExactlyTheCapAndAsksTheStopBeforeEachPiece) {
    RecordingSink sink;
    int asked = 0;
    bool stop = false;
    BoundedSink bounded(sink, Limits{10, [&] {
                                         ++asked;
                                         if (stop)
                                             throw std::runtime_error("check refused the file");
                                     }});
    bounded.write("12345", 5);
    bounded.write("67890", 5);  // exactly the cap
    EXPECT_THROW(bounded.write("x", 1), LimitExceeded);
    stop = true;
    EXPECT_THROW(bounded.write("", 0), std::runtime_error);
    EXPECT_EQ(sink.bytes, "1234567890");
    EXPECT_EQ(asked, 4);
}

}  // namespace gunzip_test
}  // namespace orbitrove::unpack::testing
