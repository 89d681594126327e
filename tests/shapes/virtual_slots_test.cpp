// virtual_slots_test.cpp: the shapes' virtual operations keep their fixed slots in the table:
// GetVertices, IsComplete, SetVertex, SetColor, in every class of the family.
#include <gtest/gtest.h>

#include "shapes/dxCuadradoTex.h"
#include "shapes/dxTrianguloTex.h"
#include "tests/support/vtable_slot.h"

namespace {

#if DEMO_HAS_VTABLE_SLOTS

template <class Shape>
class ShapeVirtualSlotsTest : public ::testing::Test {};

using AllShapes =
    ::testing::Types<dxPoligono, dxTriangulo, dxCuadrado, dxTrianguloTex, dxCuadradoTex>;
TYPED_TEST_SUITE(ShapeVirtualSlotsTest, AllShapes);

TYPED_TEST(ShapeVirtualSlotsTest, OperationsOccupyTheFirstFourSlotsInOrder) {
    EXPECT_EQ(probe::vtableSlot(&TypeParam::GetVertices), 0);
    EXPECT_EQ(probe::vtableSlot(&TypeParam::IsComplete), 1);
    EXPECT_EQ(probe::vtableSlot(&TypeParam::SetVertex), 2);
    EXPECT_EQ(probe::vtableSlot(&TypeParam::SetColor), 3);
}

TEST(ShapeVirtualSlots, GetFlagsIsNotVirtual) {
    EXPECT_EQ(probe::vtableSlot(&dxPoligono::GetFlags), -1);
}

#endif  // elsewhere the slots cannot be read, and this file holds no test

}  // namespace
