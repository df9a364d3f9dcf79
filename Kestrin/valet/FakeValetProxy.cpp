/*
 * Builds a proxy through the base constructor that takes WithoutDeterminations, and overrides
 * determineSecured() to do nothing.
 */
#include "valet/FakeValetProxy.h"

FakeValetProxy::FakeValetProxy(QString domain, QString tld, QString target)
    : ValetProxy(std::move(domain), std::move(tld), std::move(target), WithoutDeterminations())
{}

void FakeValetProxy::determineSecured() {}
