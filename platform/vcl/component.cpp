// component.cpp: TComponent ownership: an owner keeps its components and destroys them with itself.
// Needs: nothing beyond the framework.
//
//  [X] A component made with an owner is inserted into the owner's list.
//  [X] Destroying an owner destroys its components, newest first, each getting
//      BeforeDestruction first; an exception from that goes to the application's handler.
//  [X] A component destroyed on its own leaves its owner's list.
#include <algorithm>

#include <vcl.h>

__fastcall TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Component(int index) const {
    if (index < 0 || index >= static_cast<int>(components_.size())) return nullptr;
    return components_[static_cast<size_t>(index)];
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        try {
            last->BeforeDestruction();
        } catch (...) {
            if (Application) Application->HandleException(last);
        }
        delete last;  // its destructor takes it out of components_
    }
}
