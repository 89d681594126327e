// registry.cpp: class references, published methods and stored form descriptions.
// Needs: the form reader (to read which class a description is of).
//
//  [X] One TMetaClass per C++ class, named as written in __classid / PUBLISHED_METHOD.
//  [X] Published methods found by name, case-insensitively.
//  [X] Stored descriptions registered by file name and found by the class their top object
//      names; two descriptions of one class are refused.
//  [X] The class under construction handed from CreateForm to TForm's constructor.
#include "platform/vcl/registry.h"

#include <deque>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/vcl/form_reader.h"

namespace vcl {
namespace {

std::map<std::type_index, std::unique_ptr<TMetaClass>>& metaClasses() {
    static std::map<std::type_index, std::unique_ptr<TMetaClass>> classes;
    return classes;
}

struct Stored {
    std::string fileName;
    std::string text;
};

std::deque<Stored>& descriptions() {  // a deque: found texts stay where they are
    static std::deque<Stored> list;
    return list;
}

TMetaClass* constructing = nullptr;

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

TMetaClass& metaClass(const std::type_info& type, const char* name, bool isForm) {
    auto& classes = metaClasses();
    auto& slot = classes[std::type_index(type)];
    if (!slot) slot = std::make_unique<TMetaClass>(name, isForm);
    return *slot;
}

const TMetaClass* findMetaClass(std::string_view name) {
    for (const auto& [type, meta] : metaClasses())
        if (sameName(meta->ClassName().str(), name)) return meta.get();
    return nullptr;
}

FormDescriptionRegistrar::FormDescriptionRegistrar(const char* fileName, const char* text,
                                                   size_t length) {
    descriptions().push_back({fileName, std::string(text, length)});
}

void registerFormDescription(const std::string& fileName, const std::string& text) {
    for (Stored& stored : descriptions())
        if (stored.fileName == fileName) {
            stored.text = text;
            return;
        }
    descriptions().push_back({fileName, text});
}

FormDescription findFormDescription(std::string_view className) {
    FormDescription found;
    std::string unreadable;
    for (const Stored& stored : descriptions()) {
        std::string described, error;
        if (!describedClass(stored.text, stored.fileName, described, error)) {
            unreadable += "; " + error;
            continue;
        }
        if (!sameName(described, className)) continue;
        if (found.text)
            throw Exception("two stored descriptions of class '" + std::string(className) +
                            "': " + found.fileName + " and " + stored.fileName);
        found.fileName = stored.fileName;
        found.text = &stored.text;
    }
    if (!found.text)
        throw Exception("no stored description of class '" + std::string(className) +
                        "' (embed its .dfm with vcl_embed_form)" + unreadable);
    return found;
}

void beginConstruction(TMetaClass* meta) { constructing = meta; }
TMetaClass* takeConstruction() {
    TMetaClass* meta = constructing;
    constructing = nullptr;
    return meta;
}
void endConstruction() { constructing = nullptr; }

}  // namespace vcl

void TMetaClass::addMethod(const char* name, TNotifyMethod method) {
    for (auto& [known, address] : methods_)
        if (vcl::sameName(known, name)) {
            address = method;
            return;
        }
    methods_.emplace_back(name, method);
}

TNotifyMethod TMetaClass::MethodAddress(std::string_view name) const {
    for (const auto& [known, address] : methods_)
        if (vcl::sameName(known, name)) return address;
    return nullptr;
}
