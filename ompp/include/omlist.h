#pragma once
// OMList: a doubly linked list of item pointers (the items are never copied
// and belong to the caller unless clear(true) deletes them), optionally kept
// ordered by a comparison function. apply() walks the list keeping its next
// position in the list itself, so that removals and insertions made while a
// walk runs (by the walked function, or by walks nested inside it) repair
// the walk instead of breaking it. At most three applies run on one list at
// a time. OMListIterator is the list's cursor.
#include <cstdint>
#include <type_traits>

#include "omdebug.h"

template <class T> class OMList;
template <class T> class OMListIterator;

template <class T>
struct OMListNode {
    T* item;
    OMListNode* previous;
    OMListNode* next;
};

template <class T>
class OMList {
public:
    typedef int (*CompareFunction)(T* a, T* b);
    typedef OMListNode<T> Node;
    static constexpr int32_t kMaxApplyDepth = 3;

    OMList() = default;
    ~OMList() { freeNodes(); }
    OMList(const OMList&) = delete;
    OMList& operator=(const OMList&) = delete;

    void setCompare(CompareFunction compare) { compare_ = compare; }
    CompareFunction getCompare() const { return compare_; }

    // Without a comparison: at the tail. With one: after the last item a
    // for which compare(a, item) != 0, or at the head.
    void add(T* item);
    // Without a comparison: at the head. With one: before the first item a
    // for which compare(a, item) == 0, or at the tail.
    void insert(T* item);
    void append(T* item) { if (item) linkTail(item); }
    void prepend(T* item) { if (item) linkHead(item); }

    // Removes the first node holding this pointer; returns the item or null.
    T* remove(T* item);
    // Empties the list first, then frees the old nodes (deleting their items
    // when asked), so item destructors that remove themselves find nothing.
    // Walks running on the list end after their current item.
    void clear(bool deleteItems);
    void removeAll() { clear(false); }

    int32_t count() const { return count_; }
    T* firstItem() const { return head_ ? head_->item : nullptr; }
    T* lastItem() const { return tail_ ? tail_->item : nullptr; }

    // The first item from the head (find) or from the tail (findLast) for
    // which the predicate answers non-zero. Kind 0: member without argument;
    // kind 1: member with an argument; kind 2: plain function (item, argument).
    template <class C, class R>
    requires std::is_base_of_v<C, T>
    T* find(R (C::*predicate)()) const
    { return search(false, [&](T* item) { return (item->*predicate)(); }); }
    template <class C, class R>
    requires std::is_base_of_v<C, T>
    T* find(R (C::*predicate)() const) const
    { return search(false, [&](T* item) { return (item->*predicate)(); }); }
    template <class C, class R, class A>
    requires std::is_base_of_v<C, T>
    T* find(R (C::*predicate)(A), std::type_identity_t<A> argument) const
    { return search(false, [&](T* item) { return (item->*predicate)(argument); }); }
    template <class C, class R, class A>
    requires std::is_base_of_v<C, T>
    T* find(R (C::*predicate)(A) const, std::type_identity_t<A> argument) const
    { return search(false, [&](T* item) { return (item->*predicate)(argument); }); }
    template <class R, class A>
    T* find(R (*predicate)(T*, A), std::type_identity_t<A> argument) const
    { return search(false, [&](T* item) { return predicate(item, argument); }); }

    template <class C, class R>
    requires std::is_base_of_v<C, T>
    T* findLast(R (C::*predicate)()) const
    { return search(true, [&](T* item) { return (item->*predicate)(); }); }
    template <class C, class R>
    requires std::is_base_of_v<C, T>
    T* findLast(R (C::*predicate)() const) const
    { return search(true, [&](T* item) { return (item->*predicate)(); }); }
    template <class C, class R, class A>
    requires std::is_base_of_v<C, T>
    T* findLast(R (C::*predicate)(A), std::type_identity_t<A> argument) const
    { return search(true, [&](T* item) { return (item->*predicate)(argument); }); }
    template <class C, class R, class A>
    requires std::is_base_of_v<C, T>
    T* findLast(R (C::*predicate)(A) const, std::type_identity_t<A> argument) const
    { return search(true, [&](T* item) { return (item->*predicate)(argument); }); }
    template <class R, class A>
    T* findLast(R (*predicate)(T*, A), std::type_identity_t<A> argument) const
    { return search(true, [&](T* item) { return predicate(item, argument); }); }

    // Calls the function for every item from the head. Kind 0: member
    // without argument; kind 1: member with an argument; kind 2: plain
    // function (item); kind 3: plain function (item, argument).
    template <class C, class R>
    requires std::is_base_of_v<C, T>
    void apply(R (C::*function)())
    { walk([&](T* item) { (item->*function)(); }); }
    template <class C, class R>
    requires std::is_base_of_v<C, T>
    void apply(R (C::*function)() const)
    { walk([&](T* item) { (item->*function)(); }); }
    template <class C, class R, class A>
    requires std::is_base_of_v<C, T>
    void apply(R (C::*function)(A), std::type_identity_t<A> argument)
    { walk([&](T* item) { (item->*function)(argument); }); }
    template <class C, class R, class A>
    requires std::is_base_of_v<C, T>
    void apply(R (C::*function)(A) const, std::type_identity_t<A> argument)
    { walk([&](T* item) { (item->*function)(argument); }); }
    template <class R>
    void apply(R (*function)(T*))
    { walk([&](T* item) { function(item); }); }
    template <class R, class A>
    void apply(R (*function)(T*, A), std::type_identity_t<A> argument)
    { walk([&](T* item) { function(item, argument); }); }

    // The innermost running apply's level, -1 when none runs.
    int32_t applyDepth() const { return depth_; }

private:
    friend class OMListIterator<T>;

    template <class F> T* search(bool fromTail, F&& test) const;
    template <class F> void walk(F&& call);

    Node* newNode(T* item) { return new Node{item, nullptr, nullptr}; }
    void linkTail(T* item);
    void linkHead(T* item);
    void linkAfter(Node* node, T* item);
    void linkBefore(Node* node, T* item);
    void unlink(Node* node);
    void freeNodes();

    // A running walk whose list was cleared finds this as its next position
    // and stops; no repair ever matches it.
    inline static Node endedMarker_{nullptr, nullptr, nullptr};

    CompareFunction compare_ = nullptr;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* saved_[kMaxApplyDepth] = {nullptr, nullptr, nullptr};
    int32_t depth_ = -1;
    int32_t count_ = 0;
};

template <class T>
class OMListIterator {
public:
    typedef OMListNode<T> Node;

    explicit OMListIterator(OMList<T>& list) : node_(list.head_), list_(&list) {}

    void toFirst() { node_ = list_->head_; }
    void toLast() { node_ = list_->tail_; }
    void next() { if (node_) node_ = node_->next; }
    void previous() { if (node_) node_ = node_->previous; }
    void seek(T* item)
    {
        node_ = list_->head_;
        while (node_ && node_->item != item)
            node_ = node_->next;
    }
    void advance(int32_t n) { while (n-- > 0) next(); }
    OMListIterator operator++(int) { OMListIterator before = *this; next(); return before; }

    T* item() const { return node_ ? node_->item : nullptr; }

    // Unlinks the current node and moves on to its successor.
    T* remove()
    {
        if (!node_)
            return nullptr;
        Node* node = node_;
        node_ = node->next;
        list_->unlink(node);
        T* item = node->item;
        delete node;
        return item;
    }
    void insertBefore(T* item)
    {
        if (!item || !node_)
            return;
        list_->linkBefore(node_, item);
        node_ = node_->previous;
    }
    void insertAfter(T* item)
    {
        if (!item || !node_)
            return;
        list_->linkAfter(node_, item);
        node_ = node_->next;
    }

private:
    Node* node_;
    OMList<T>* list_;
};

template <class T>
void OMList<T>::add(T* item)
{
    if (!item)
        return;
    if (!head_ || !compare_) {
        linkTail(item);
        return;
    }
    for (Node* node = tail_; node; node = node->previous) {
        if (compare_(node->item, item) != 0) {
            linkAfter(node, item);
            return;
        }
    }
    linkHead(item);
}

template <class T>
void OMList<T>::insert(T* item)
{
    if (!item)
        return;
    if (!head_ || !compare_) {
        linkHead(item);
        return;
    }
    for (Node* node = head_; node; node = node->next) {
        if (compare_(node->item, item) == 0) {
            linkBefore(node, item);
            return;
        }
    }
    linkTail(item);
}

template <class T>
T* OMList<T>::remove(T* item)
{
    if (!item)
        return nullptr;
    OMListIterator<T> it(*this);
    it.seek(item);
    return it.remove();
}

template <class T>
void OMList<T>::clear(bool deleteItems)
{
    Node* node = head_;
    head_ = nullptr;
    tail_ = nullptr;
    count_ = 0;
    for (int32_t level = 0; level <= depth_; ++level)
        saved_[level] = &endedMarker_;
    while (node) {
        Node* next = node->next;
        if (deleteItems)
            delete node->item;
        delete node;
        node = next;
    }
}

template <class T>
template <class F>
T* OMList<T>::search(bool fromTail, F&& test) const
{
    for (Node* node = fromTail ? tail_ : head_; node; node = fromTail ? node->previous : node->next) {
        if (test(node->item))
            return node->item;
    }
    return nullptr;
}

template <class T>
template <class F>
void OMList<T>::walk(F&& call)
{
    if (!head_)
        return;
    if (depth_ + 1 >= kMaxApplyDepth) {
        OMDebugError("too many nested calls to apply");
        return;
    }
    // The level is released even if the called function throws.
    struct Level {
        int32_t& depth;
        ~Level() { --depth; }
    } level{depth_};
    const int32_t index = ++depth_;
    Node* node = head_;
    while (node && node != &endedMarker_) {
        saved_[index] = node->next;
        call(node->item);
        node = saved_[index];
    }
}

template <class T>
void OMList<T>::linkTail(T* item)
{
    Node* node = newNode(item);
    node->previous = tail_;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    // A walk that is on the last item goes on with the new one.
    for (int32_t level = 0; level <= depth_; ++level) {
        if (!saved_[level])
            saved_[level] = node;
    }
}

template <class T>
void OMList<T>::linkHead(T* item)
{
    if (!head_) {
        linkTail(item);
        return;
    }
    Node* node = newNode(item);
    node->next = head_;
    head_->previous = node;
    head_ = node;
    ++count_;
}

template <class T>
void OMList<T>::linkAfter(Node* node, T* item)
{
    Node* successor = node->next;
    if (!successor) {
        linkTail(item);
        return;
    }
    Node* added = newNode(item);
    added->previous = node;
    added->next = successor;
    node->next = added;
    successor->previous = added;
    ++count_;
    // A walk about to visit the successor visits the new item first.
    for (int32_t level = 0; level <= depth_; ++level) {
        if (saved_[level] == successor)
            saved_[level] = added;
    }
}

template <class T>
void OMList<T>::linkBefore(Node* node, T* item)
{
    if (node->previous)
        linkAfter(node->previous, item);
    else
        linkHead(item);
}

template <class T>
void OMList<T>::unlink(Node* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail_ = node->previous;
    --count_;
    for (int32_t level = 0; level <= depth_; ++level) {
        if (saved_[level] == node)
            saved_[level] = node->next;
    }
}

template <class T>
void OMList<T>::freeNodes()
{
    Node* node = head_;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = nullptr;
    tail_ = nullptr;
    count_ = 0;
}
