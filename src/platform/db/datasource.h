#pragma once
// Links controls to a data set; controls listen here rather than to the set, so a
// window can switch a grid to another set by changing one pointer.

#include "dataset.h"

#include <QObject>
#include <QPointer>

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *owner = nullptr, DataSet *ds = nullptr) : QObject(owner) { setDataSet(ds); }
    ~DataSource() override { emit aboutToBeDestroyed(); }

    DataSet *dataSet() const { return ds_; }
    void setDataSet(DataSet *ds)
    {
        if (ds_ == ds) return;
        if (ds_) disconnect(ds_, nullptr, this, nullptr);
        ds_ = ds;
        if (ds_) {
            connect(ds_, &DataSet::stateChanged, this, &DataSource::stateChanged);
            connect(ds_, &DataSet::dataSetChanged, this, &DataSource::dataChanged);
            connect(ds_, &DataSet::recordChanged, this, &DataSource::fieldChanged);
            connect(ds_, &DataSet::rowsAboutToArrive, this, &DataSource::rowsAboutToArrive);
            connect(ds_, &DataSet::rowsArrived, this, &DataSource::rowsArrived);
            connect(ds_, &QObject::destroyed, this, [this] { ds_ = nullptr; emit dataChanged(); });
        }
        emit dataChanged();
    }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; emit dataChanged(); }

signals:
    void stateChanged();
    void dataChanged();
    void fieldChanged(Field *field);
    void rowsAboutToArrive(int first, int last);
    void rowsArrived();
    // First thing in the destructor: a reader holding the source lets go of it here.
    void aboutToBeDestroyed();

private:
    QPointer<DataSet> ds_;
    bool enabled_ = true;
};
