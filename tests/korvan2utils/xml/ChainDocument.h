// A document made element by element by a test, as deep as it likes: a chain in which every element is
// the only child of the one before. Nothing recurses in making, reading or releasing it, so it reaches
// the readers at depths the XML parser would refuse.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan2utils/xml/Document.h"
#include "korvan2utils/xml/Element.h"

#include <string>
#include <utility>
#include <vector>

namespace KorvanTest
{

class ChainDocument : public Korvan::Utils::Xml::Document
{
public:
    struct Link
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
    };

    // The links from the root down.
    explicit ChainDocument(const std::vector<Link>& links)
    {
        for (const Link& link : links)
        {
            ChainElement* parent = elements.empty() ? nullptr : elements.back();
            elements.push_back(new ChainElement(link, parent));
            if (parent)
                parent->child = elements.back();
        }
    }

    // The links with count copies of one more at their end.
    static std::vector<Link> Repeat(std::vector<Link> links, const Link& link, int count)
    {
        links.insert(links.end(), static_cast<size_t>(count), link);
        return links;
    }

    ~ChainDocument() override
    {
        for (ChainElement* e : elements)
            e->Release();
    }

    Korvan::Utils::Xml::Element* GetRoot() override { return elements.empty() ? nullptr : elements[0]; }

private:
    class ChainElement : public Korvan::Utils::Xml::Element
    {
    public:
        ChainElement(const Link& link, ChainElement* parent) : link(link), parent(parent), child(nullptr) {}

        Element* GetParent() override { return parent; }
        Element* GetFirstChild() override { return child; }
        Element* GetNextSibling() override { return nullptr; }
        Korvan::String GetName() override { return link.name.c_str(); }
        Korvan::String GetInnerText() override { return Korvan::String(); }
        bool HasAttribute(Korvan::String name) override { return Find(name) != nullptr; }
        Korvan::String GetAttribute(Korvan::String name) override
        {
            const std::string* value = Find(name);
            return value ? Korvan::String(value->c_str()) : Korvan::String();
        }
        void GetAttributes(Korvan::AbstractMap<Korvan::String, Korvan::String>* attributes) override
        {
            for (const auto& a : link.attributes)
                attributes->Add(a.first.c_str(), a.second.c_str());
        }
        void SetParent(Element*) override { ReadOnly(); }
        void AddChild(Element*) override { ReadOnly(); }
        void AddSibling(Element*) override { ReadOnly(); }
        void SetName(Korvan::String) override { ReadOnly(); }
        void SetAttribute(Korvan::String, Korvan::String) override { ReadOnly(); }
        void SetInnerText(Korvan::String) override { ReadOnly(); }

        Link link;
        ChainElement* parent;
        ChainElement* child;

    private:
        const std::string* Find(const Korvan::String& name) const
        {
            for (const auto& a : link.attributes)
                if (a.first == name.GetCString())
                    return &a.second;
            return nullptr;
        }
        [[noreturn]] static void ReadOnly() { throw Korvan::Exception("ChainDocument: read-only"); }
    };

    std::vector<ChainElement*> elements;
};

} // namespace KorvanTest
