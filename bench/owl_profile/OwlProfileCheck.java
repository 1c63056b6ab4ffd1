// The reference for bench/owl_checks_compare.sh: loads one ontology document with the OWL API and runs
// its OWL 2 DL profile check, printing the time of each step as qordfcontext_check does.
//
// Usage: java -cp ... OwlProfileCheck FILE

import java.io.File;

import org.semanticweb.owlapi.apibinding.OWLManager;
import org.semanticweb.owlapi.model.OWLOntology;
import org.semanticweb.owlapi.model.OWLOntologyIRIMappingNotFoundException;
import org.semanticweb.owlapi.model.OWLOntologyLoaderConfiguration;
import org.semanticweb.owlapi.model.OWLOntologyManager;
import org.semanticweb.owlapi.model.MissingImportHandlingStrategy;
import org.semanticweb.owlapi.io.FileDocumentSource;
import org.semanticweb.owlapi.profiles.OWL2DLProfile;
import org.semanticweb.owlapi.profiles.OWLProfileReport;

public class OwlProfileCheck {
    public static void main(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: OwlProfileCheck FILE");
            System.exit(2);
        }
        OWLOntologyManager manager = OWLManager.createOWLOntologyManager();
        // Imports are not followed: the same document alone, as the other side reads it.
        OWLOntologyLoaderConfiguration config = new OWLOntologyLoaderConfiguration()
            .setMissingImportHandlingStrategy(MissingImportHandlingStrategy.SILENT)
            .setFollowRedirects(false);
        long start = System.nanoTime();
        OWLOntology ontology = manager.loadOntologyFromOntologyDocument(
            new FileDocumentSource(new File(args[0])), config);
        double load = (System.nanoTime() - start) / 1e9;
        start = System.nanoTime();
        OWLProfileReport report = new OWL2DLProfile().checkOntology(ontology);
        double profile = (System.nanoTime() - start) / 1e9;
        System.out.printf("load %.3f profile %.3f%n", load, profile);
        System.err.printf("axioms %d, in profile %b, violations %d%n", ontology.getAxiomCount(),
            report.isInProfile(), report.getViolations().size());
    }
}
