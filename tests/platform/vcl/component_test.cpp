// TComponent ownership: an owner destroys its components, newest first, each told first.
#include <gtest/gtest.h>

#include <vcl.h>

#include <string>
#include <vector>

namespace {

// Written by the parts as they are destroyed, and shared by the tests, so each test clears it
// before it starts.
std::vector<std::string> events;

class TPart : public TComponent {
public:
    TPart(TComponent* owner, const char* name) : TComponent(owner) { Name = name; }
    // Name belongs to the base part, which is still whole while this body runs.
    ~TPart() override { events.push_back("destroy " + Name.str()); }
    void BeforeDestruction() override { events.push_back("before " + Name.str()); }
};

TEST(Component, OwnerDestroysItsComponentsNewestFirst) {
    events.clear();
    auto* owner = new TComponent(nullptr);
    new TPart(owner, "a");
    auto* b = new TPart(owner, "b");
    new TPart(b, "b1");
    new TPart(owner, "c");
    // Only direct components count: b1 belongs to b, so the owner has a, b and c.
    EXPECT_EQ(owner->ComponentCount, 3);
    EXPECT_EQ(b->Owner, owner);
    delete owner;
    // b's own destructor starts before its base part destroys what b owns.
    EXPECT_EQ(events,
              (std::vector<std::string>{"before c", "destroy c", "before b", "destroy b",
                                        "before b1", "destroy b1", "before a", "destroy a"}));
}

TEST(Component, AComponentDestroyedAloneLeavesItsOwner) {
    events.clear();
    // On the stack, so b, which is still owned, is destroyed when the test ends.
    TComponent owner(nullptr);
    auto* a = new TPart(&owner, "a");
    auto* b = new TPart(&owner, "b");
    delete a;
    ASSERT_EQ(owner.ComponentCount, 1);
    // The list closes up: b moves from index 1 to index 0.
    EXPECT_EQ(owner.Component(0), b);
    // An index outside the list, above or below, gives null and raises nothing.
    EXPECT_EQ(owner.Component(1), nullptr);
    EXPECT_EQ(owner.Component(-1), nullptr);
}

}  // namespace
