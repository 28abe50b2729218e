/*
 * Exercises StateStream as a typed queue: values are sent in order, taken out of the writer and
 * received in that same order. CubeState stands for a streaming object, and its Write and Read
 * must name the same fields in the same sequence because the values carry no names. The error
 * tests show that a failed read leaves its target alone and that the stream refuses later reads
 * after a type error.
 */
#include <gtest/gtest.h>

#include "platform/net/protocol/StateStream.h"

namespace salvo::net {
namespace {

// The seven values a network cube streams each tick, in their order on the wire.
struct CubeState {
    bool placedShips = false;
    std::string shipPositions;
    std::int32_t targetCol = 0;
    std::int32_t targetRow = 0;
    std::int32_t randomNumber = 0;
    bool wantsRematch = false;
    bool hasSurrendered = false;

    // Read takes the fields in this order, so a change to one needs the same change in the other.
    // Two swapped integers would raise no type error and simply land in each other's field.
    void Write(StateStream& stream) const {
        stream.SendNext(placedShips);
        stream.SendNext(shipPositions);
        stream.SendNext(targetCol);
        stream.SendNext(targetRow);
        stream.SendNext(randomNumber);
        stream.SendNext(wantsRematch);
        stream.SendNext(hasSurrendered);
    }
    void Read(StateStream& stream) {
        // Leaves at the first refusal, so this field and the ones after it keep what they held,
        // while earlier fields already have their new values.
        if (!stream.ReceiveNext(placedShips)) return;
        if (!stream.ReceiveNext(shipPositions)) return;
        if (!stream.ReceiveNext(targetCol)) return;
        if (!stream.ReceiveNext(targetRow)) return;
        if (!stream.ReceiveNext(randomNumber)) return;
        if (!stream.ReceiveNext(wantsRematch)) return;
        (void)stream.ReceiveNext(hasSurrendered);
    }
};

TEST(StateStreamTest, ValuesWrittenAreReadBackInOrder) {
    const CubeState sent{true, "T11T12T13T14T15", 4, 9, -2000000, false, true};
    StateStream writer = StateStream::ForWriting();
    EXPECT_TRUE(writer.IsWriting());
    sent.Write(writer);
    ASSERT_EQ(writer.Values().size(), 7u);
    EXPECT_EQ(std::get<std::int32_t>(writer.Values()[2]), 4);  // the column comes first

    // The writer's values are handed over directly, without passing through the codec.
    StateStream reader = StateStream::ForReading(writer.TakeValues());
    CubeState received;
    received.Read(reader);
    EXPECT_FALSE(reader.HasTypeError());
    EXPECT_EQ(received.shipPositions, sent.shipPositions);
    EXPECT_EQ(received.targetCol, 4);
    EXPECT_EQ(received.targetRow, 9);
    EXPECT_EQ(received.randomNumber, -2000000);
    EXPECT_TRUE(received.placedShips);
    EXPECT_TRUE(received.hasSurrendered);
}

TEST(StateStreamTest, TypeErrorStopsReadingAtThatValue) {
    // The row arrives as a string: the fields before it take the new values, the rest keep
    // their old ones.
    StateStream reader = StateStream::ForReading({true, std::string("T11"), std::int32_t{5},
                                                  std::string("6"), std::int32_t{77}, true, true});
    // Each old value except the last differs from the incoming one, so a field that was
    // overwritten can be told from one that was kept.
    CubeState received{false, "old", 1, 2, 3, false, false};
    received.Read(reader);
    EXPECT_TRUE(reader.HasTypeError());
    // Positions in the message count from one: the row is at index 3 and is reported as value 4.
    EXPECT_NE(reader.TypeError().find("value 4"), std::string::npos) << reader.TypeError();
    EXPECT_TRUE(received.placedShips);
    EXPECT_EQ(received.shipPositions, "T11");
    EXPECT_EQ(received.targetCol, 5);
    EXPECT_EQ(received.targetRow, 2);
    EXPECT_EQ(received.randomNumber, 3);
    EXPECT_FALSE(received.wantsRematch);

    // Later reads stay refused even when the type would fit.
    std::int32_t next = 42;
    EXPECT_FALSE(reader.ReceiveNext(next));
    EXPECT_EQ(next, 42);
}

TEST(StateStreamTest, ReadingPastTheEndIsAnError) {
    // Holds a single value, so the second read finds nothing. Running out is reported through the
    // same flag as a wrong type, and the target keeps its text.
    StateStream reader = StateStream::ForReading({true});
    bool first = false;
    EXPECT_TRUE(reader.ReceiveNext(first));
    std::string second = "kept";
    EXPECT_FALSE(reader.ReceiveNext(second));
    EXPECT_EQ(second, "kept");
    EXPECT_TRUE(reader.HasTypeError());
}

}  // namespace
}  // namespace salvo::net
