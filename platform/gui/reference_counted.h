// Objects shared by reference count: the last forget() deletes the object.
#pragma once

class CBaseObject {
public:
    CBaseObject() = default;
    virtual ~CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    void remember() { ++references; }
    void forget() {
        if (--references == 0) {
            delete this;
        }
    }
    int getNbReference() const { return references; }

private:
    int references = 1;
};
