#pragma once

#include <QString>

#include <concepts>
#include <memory>

// The one way file-backed models are made: `T::from(path)` gives the model of the file at
// `path`, or null when the file cannot be read.
template <typename T>
concept CreatedFromFile = requires(const QString &filePath)
{
    {
        T::from(filePath)
        } -> std::same_as<std::shared_ptr<T>>;
};
