// Named files: the registry of whole files held in memory (or copied to a
// local file) under their names.
#include "omcachedfile.h"

#include "omapp.h"
#include "omdebug.h"
#include "omlist.h"
#include "omtext.h"
#include "host/system/paths.h"

namespace {

// Never destroyed, so a program that ends from anywhere finds it intact.
OMList<OMCachedFile>& entries() {
    static OMList<OMCachedFile>& list = *new OMList<OMCachedFile>;
    return list;
}

} // namespace

OMCachedFile::OMCachedFile(const char* name, const char* destination) : name_(OMCopyText(name)) {
    if (destination && *destination)
        destination_ = OMCopyText(destination);
}

OMCachedFile::~OMCachedFile() {
    if (job_) {
        OMFileCopier* job = job_;
        delete job;
        job_ = nullptr;
    }
    // The local copy this entry made goes with it (a failed copy has
    // already been removed by its job, and a file it never wrote stays).
    if (status_ == 0 && destination_ && host::fileExists(destination_.get()))
        host::removeFile(destination_.get());
    entries().remove(this);
    delete doneLink_;
}

OMCachedFile* OMCachedFile::open(const char* name, const char* destination) {
    if (!name || !*name)
        return nullptr;
    if (OMCachedFile* entry = find(name)) {
        ++entry->openCount_;
        if (entry->job_)
            entry->job_->runToEnd();
        return entry;
    }
    if (!OMApp::isInitialized()) {
        OMDebugError("OMCachedFile made before the library is initialised");
        return nullptr;
    }
    auto* entry = new OMCachedFile(name, destination);
    OMMethodLink<OMCachedFile> done(entry, &OMCachedFile::jobDone, 0);
    auto* job = new OMFileCopier(name, entry->getDestination(), &done, 0, -1, 0, true);
    if (job->hasError()) {
        delete job;
        delete entry;
        return nullptr;
    }
    entry->job_ = job;
    entries().add(entry);
    job->runToEnd();
    if (entry->status_ != 0) {
        delete entry;
        return nullptr;
    }
    entry->openCount_ = 1;
    return entry;
}

void OMCachedFile::close(const char* name) {
    OMCachedFile* entry = find(name);
    if (!entry)
        return;
    if (entry->openCount_ > 0)
        --entry->openCount_;
    if (entry->openCount_ == 0 && entry->streamUsers_ == 0)
        delete entry;
}

OMCachedFile* OMCachedFile::find(const char* name) {
    if (!name || !*name)
        return nullptr;
    for (OMListIterator<OMCachedFile> it(entries()); it.item(); it.next()) {
        if (host::equalsNoCase(it.item()->getName(), name))
            return it.item();
    }
    return nullptr;
}

const uint8_t* OMCachedFile::getData() {
    if (job_)
        job_->runToEnd();
    return data_.get();
}

int32_t OMCachedFile::getSize() {
    if (job_)
        job_->runToEnd();
    return size_;
}

void OMCachedFile::setDoneLink(const OMLink* link) {
    OMInstallLink(doneLink_, link);
}

void OMCachedFile::jobDone(OMLinkArgument value) {
    auto* job = reinterpret_cast<OMFileCopier*>(value);
    status_ = job->hasError() ? 1 : 0;
    if (status_ == 0) {
        size_ = job->getLength();
        data_ = job->takeData();
    }
    job_ = nullptr;
    OMFireLink(doneLink_);
}
