#pragma once

// The settings groups of sample content: generating a sample document, and filling an element that
// is inserted while typing. One instance each, made on first use.

class QoXMLGenerateXMLSettings;
class QoXMLAutoAppendXMLSettings;

QoXMLGenerateXMLSettings* GetGenerateXMLSettings();
QoXMLAutoAppendXMLSettings* GetAutoAppendXMLSettings();
